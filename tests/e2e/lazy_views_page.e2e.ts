// The views and dialogs that load on first use, in Debian's Chromium against the stand-in web
// API: a player's first screen asks for none of them, a developer's loads the hub when idle, and
// each opens from every place that opens it (the assistant's navigation included), also once the
// web API is out of reach.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { routeAiProviders, startAiProvider, type AiProviderStandIn } from '../webapi/ai_provider.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil } from './support/page_session.ts';
import { partOf, walkOpenings, WALK_TITLE } from './support/lazy_parts.ts';

const ADMIN = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };
const PLAYER = { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };

const fixture = usePageFixture();
let ai: AiProviderStandIn;

before(async () => {
  ai = await startAiProvider();
});
after(async () => {
  await ai?.stop();
});

async function openAs(user: typeof ADMIN, storage: Record<string, string> = {}) {
  if (!fixture.api.state.apps.some((app) => app.id === 'vantrel')) fixture.api.state.apps.push(WALK_TITLE);
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(user.email),
    tovren_launcher_user: JSON.stringify(user),
    ...storage,
  });
  const requested: string[] = [];
  session.page.on('request', (request) => {
    const part = partOf(request.url());
    if (part) requested.push(part);
  });
  await session.page.getByTestId('account-name').getByText(user.displayName).waitFor();
  await session.page.getByTestId('title-page').waitFor();
  return { ...session, requested };
}
const openAsAdmin = () => openAs(ADMIN);

test("a player's first screen loads none of the parts that load on first use", async () => {
  const session = await openAs(PLAYER);
  // Everything the first screen asks for has arrived once its title's install state is known.
  await waitUntil('the first screen at rest', () => session.nativeCalls.some((call) => call.command === 'get_installed_game'));
  await session.page.waitForLoadState('networkidle');
  assert.deepEqual(session.requested, []);
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('for a developer in the player persona the hub loads while the page is idle', async () => {
  const session = await openAsAdmin();
  await waitUntil('the hub loaded without a click', () => session.requested.includes('DeveloperHub'));
  assert.deepEqual(session.requested, ['DeveloperHub']);
  assert.equal(await session.page.getByTestId('developer-hub').count(), 0);
  await session.close();
});

test('every view and dialog opens from every place that opens it', async () => {
  const session = await openAsAdmin();
  await walkOpenings(session.page, () => session.requested, (ok, message) => assert.ok(ok, message));
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('with the web API out of reach, every view and dialog still opens', async () => {
  const session = await openAsAdmin();
  await session.page.route(`${fixture.api.baseUrl}/**`, (route) => route.abort('internetdisconnected'));
  await walkOpenings(session.page, () => session.requested, (ok, message) => assert.ok(ok, message));
  assert.deepEqual(session.errors, []);
  await session.close();
});

// Where the assistant's navigation tool can take the shell that a chunk of its own shows.
const ASSISTANT_ROUTES = [
  { view: 'browse', shown: 'browse-catalog', part: 'BrowseCatalog' },
  { view: 'greenlight', shown: 'greenlight-arena', part: 'GreenlightArena' },
  { view: 'chat', shown: 'community-chat', part: 'CommunityChat' },
  { view: 'developer_hub', shown: 'developer-hub', part: 'DeveloperHub' },
];

test("the assistant's navigation opens each view, also with the web API out of reach", async () => {
  for (const offline of [false, true]) {
    ai.clear();
    const session = await openAs(ADMIN, {
      tovren_launcher_ai_settings: JSON.stringify({ provider: 'openai', openaiApiKey: 'sk-standin', openaiModel: 'gpt-4o' }),
    });
    const { page } = session;
    await routeAiProviders(page, ai);
    if (offline) await page.route(`${fixture.api.baseUrl}/**`, (route) => route.abort('internetdisconnected'));
    await page.locator('button[data-app-id="vantrel"]').click();
    await page.getByTitle('Open Orvel Copilot AI Assistant', { exact: true }).click();
    const panel = page.getByTestId('assistant-panel');
    const prompt = panel.getByLabel('Message Orvel Copilot');
    await prompt.waitFor();
    for (const [turn, route] of ASSISTANT_ROUTES.entries()) {
      const what = `${route.part} from the assistant${offline ? ', offline' : ''}`;
      const call = JSON.stringify({ id: `call_nav_${turn}`, tool: 'navigate_view', parameters: { view: route.view } });
      ai.queue({ chunks: [`Opening ${route.view}.\n`, `<<<TOOL_CALL>>>\n${call}\n<<<END_TOOL_CALL>>>`] });
      await prompt.fill(`Show me ${route.view}`);
      await prompt.press('Enter');
      await page.getByTestId(route.shown).waitFor({ timeout: 15000 }).catch((error: unknown) => {
        throw new Error(`${what} did not show: ${(error as Error).message}`);
      });
      assert.ok(session.requested.includes(route.part), `${what}: its chunk was loaded`);
      await panel.locator(`[data-testid="tool-card"][data-tool="navigate_view"][data-status="success"]`).nth(turn).waitFor();
      await waitUntil('the turn to end', async () => (await panel.getByTitle('Send Prompt (Enter)').count()) === 1);
    }
    assert.equal(ai.chats.length, ASSISTANT_ROUTES.length);
    assert.deepEqual(session.errors, []);
    await session.close();
  }
});
