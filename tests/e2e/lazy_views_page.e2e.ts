// The views and dialogs that load on first use, in Debian's Chromium against the stand-in web
// API: a player's first screen asks for none of them, a developer's loads the hub when idle, and
// each opens from every place that opens it, also once the web API is out of reach.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil } from './support/page_session.ts';
import { partOf, walkOpenings, WALK_TITLE } from './support/lazy_parts.ts';

const ADMIN = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };
const PLAYER = { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };

const fixture = usePageFixture();

async function openAs(user: typeof ADMIN) {
  if (!fixture.api.state.apps.some((app) => app.id === 'vantrel')) fixture.api.state.apps.push(WALK_TITLE);
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(user.email),
    tovren_launcher_user: JSON.stringify(user),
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
