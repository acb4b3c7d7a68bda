// The catalogue and the Greenlight arena in Debian's Chromium against the stand-in web API: a
// signed-in vote with a quick reaction, the demo concepts when the web API has no pitches (and a
// vote on one, which the web API refuses and the page keeps), and a catalogue search in AI mode
// answered by the loopback stand-in provider.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { routeAiProviders, startAiProvider, type AiProviderStandIn } from '../webapi/ai_provider.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';
import { storedJson } from './support/page_store.ts';

const PLAYER = { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };
const LOCAL_VOTES_KEY = `tovren_launcher_local_pitch_votes_${PLAYER.id}`;

const title = (id: string, name: string, tags: string[], tagline: string) => ({
  id,
  name,
  tagline,
  description: '',
  iconUrl: '',
  bannerUrl: '',
  defaultAccess: 'public',
  userAccessLevel: 'playtester',
  tags,
  packagedConfig: { enabled: false, executableRelativePath: '', channels: {} },
});
const TITLES = [
  title('rope-rally', 'Rope Rally', ['Racing', 'Co-op'], 'Grapple races with friends.'),
  title('moss-keep', 'Moss Keep', ['Cozy'], 'Tend a castle garden.'),
  title('iron-tide', 'Iron Tide', ['Shooter'], 'Naval gunfights.'),
];

const fixture = usePageFixture();
let ai: AiProviderStandIn;

before(async () => {
  ai = await startAiProvider();
});

after(async () => {
  await ai?.stop();
});

afterEach(() => {
  const state = fixture.api.state;
  state.pitches = [];
  state.votes = [];
  state.apps = state.apps.filter((app) => !TITLES.some((seeded) => seeded.id === app.id));
  state.findUser(PLAYER.email)!.tovrenBucks = PLAYER.tovrenBucks;
});

async function openSignedIn(extra: Record<string, string> = {}): Promise<PageSession> {
  return openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(PLAYER.email),
    tovren_launcher_user: JSON.stringify(PLAYER),
    ...extra,
  });
}

const votePosts = () => fixture.api.log.filter((entry) => entry.method === 'POST' && /^\/api\/greenlight\/pitches\/[^/]+\/vote$/.test(entry.pathname));

async function openArena(page: Page): Promise<void> {
  await page.getByRole('button', { name: /Greenlight Arena/ }).first().click();
  await page.getByTestId('greenlight-arena').waitFor();
}

test('a signed-in vote with a quick reaction reaches the web API, is credited and kept on the device', async () => {
  fixture.api.clearLog();
  fixture.api.state.pitches.push(
    { id: 'pitch_rope_v2', appId: 'standin-quest', versionNumber: 2, title: 'Ruins Circuit', summary: 'Swing through the ruins.', pitchText: '### Plan\nTwo new tracks.', status: 'active', voteCount: 25, createdAt: '2026-01-05T10:00:00Z' },
    { id: 'pitch_moss_v1', appId: 'standin-quest', versionNumber: 1, title: 'Moss Keep', summary: 'Grow a castle.', pitchText: '### Plan\nGardens.', status: 'active', voteCount: 3, createdAt: '2026-01-06T10:00:00Z' },
  );
  const session = await openSignedIn();
  const { page } = session;
  await openArena(page);
  await page.getByText('2 Concepts').waitFor();
  await page.getByRole('button', { name: /Start Voting/ }).click();
  const voting = page.getByTestId('arena-voting');
  await voting.waitFor();
  assert.equal(await voting.getAttribute('data-pitch-id'), 'pitch_rope_v2');
  await voting.getByText('Stand-in Quest', { exact: true }).waitFor();
  await voting.getByText('50% of Goal (50)').waitFor();

  await page.getByRole('button', { name: '🔥 Brilliant concept' }).click();
  await page.getByLabel('Feedback for the developer').press('End');
  await page.getByLabel('Feedback for the developer').pressSequentially(' — more ropes');
  await page.getByRole('button', { name: '🎨 Art style is phenomenal' }).click();
  await page.getByRole('button', { name: 'I WOULD play this' }).click();

  const toast = page.getByTestId('reward-toast');
  await toast.waitFor();
  assert.equal(await toast.locator('p').first().textContent(), '+10 Tovren Bucks Granted!');
  assert.equal(await toast.locator('p').nth(1).textContent(), 'Voted: "I WOULD play this!" on "Ruins Circuit". Loading next...');
  assert.equal(await toast.getAttribute('data-tone'), 'green');
  await waitUntil('the next concept', async () => (await voting.getAttribute('data-pitch-id')) === 'pitch_moss_v1');

  const posts = votePosts();
  assert.equal(posts.length, 1);
  assert.equal(posts[0].pathname, '/api/greenlight/pitches/pitch_rope_v2/vote');
  assert.equal(posts[0].status, 200);
  assert.deepEqual(posts[0].body, { feedbackText: 'Brilliant concept — more ropes • Art style is phenomenal', choice: 'would_play' });
  assert.deepEqual(await storedJson(page, LOCAL_VOTES_KEY), { pitch_rope_v2: { choice: 'would_play', feedback: 'Brilliant concept — more ropes • Art style is phenomenal' } });
  assert.equal((await storedJson(page, 'tovren_launcher_user')).tovrenBucks, 30);
  assert.deepEqual(fixture.api.state.votes.map((vote) => [vote.pitchId, vote.userId, vote.choice]), [['pitch_rope_v2', PLAYER.id, 'would_play']]);

  // The web API now reports the vote itself, so a reload keeps the concept out of the queue.
  await page.getByRole('button', { name: 'Exit Voting' }).click();
  await page.getByTestId('arena-balance').getByText('30 XQ').waitFor();
  await page.getByText('1 Concepts').waitFor();
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('with no pitches the demo concepts are offered, and a vote the web API refuses is kept as not sent, with why, and credits nothing', async () => {
  fixture.api.clearLog();
  const session = await openSignedIn();
  const { page } = session;
  await openArena(page);
  await page.getByText('3 Concepts').waitFor();
  assert.equal(await page.getByText('+30 XQ').count(), 1);
  await page.getByRole('button', { name: /Start Voting/ }).click();
  const voting = page.getByTestId('arena-voting');
  await voting.waitFor();
  assert.equal(await voting.getAttribute('data-pitch-id'), 'demo_pitch_ombertide_v1');
  await voting.getByText('Pitch v1').waitFor();
  assert.equal(await voting.locator('iframe').getAttribute('src'), 'https://www.youtube-nocookie.com/embed/aqz-KE-bpKQ');
  assert.equal(await voting.getByAltText(/^Screenshot \d$/).count(), 3);
  assert.match((await voting.getByTestId('pitch-text').textContent()) ?? '', /^### /);

  await page.getByRole('button', { name: 'I MIGHT play this' }).click();
  await waitUntil('the next demo concept', async () => (await voting.getAttribute('data-pitch-id')) === 'demo_pitch_vantrel_v2');
  const unsent = page.getByTestId('unsent-votes').getByRole('alert');
  assert.match((await unsent.textContent()) ?? '', /^Your vote on ".+" was not sent: .+\.$/);
  assert.equal(await page.getByTestId('reward-toast').count(), 0);
  const posts = votePosts();
  assert.deepEqual(posts.map((entry) => [entry.pathname, entry.status]), [['/api/greenlight/pitches/demo_pitch_ombertide_v1/vote', 404]]);
  assert.deepEqual(posts[0].body, { choice: 'might_play' });
  assert.deepEqual(await storedJson(page, LOCAL_VOTES_KEY), { demo_pitch_ombertide_v1: { choice: 'might_play', feedback: '', sent: false } });
  // Nothing credited: neither the stored user nor the balance on screen changes.
  assert.equal((await storedJson(page, 'tovren_launcher_user')).tovrenBucks, 20);
  await page.getByRole('button', { name: 'Exit Voting' }).click();
  await page.getByTestId('arena-balance').getByText('20 XQ').waitFor();
  await page.getByText('2 Concepts').waitFor();
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('a catalogue search in AI mode ranks the titles by the provider\'s matches', async () => {
  fixture.api.state.apps.push(...TITLES);
  ai.clear();
  const session = await openSignedIn({ tovren_launcher_ai_settings: JSON.stringify({ provider: 'openai', openaiApiKey: 'sk-e2e' }) });
  await routeAiProviders(session.page, ai);
  const { page } = session;
  await page.getByRole('button', { name: /Browse Catalog/ }).click();
  await page.getByTestId('browse-catalog').waitFor();
  await page.getByText('4 Available').waitFor();

  ai.queue(
    '```json\n' +
      JSON.stringify([
        { appId: 'moss-keep', matchScore: 44, reason: 'Calm, not a race.' },
        { appId: 'iron-tide', matchScore: 61, reason: 'Crews fight together.' },
        { appId: 'rope-rally', matchScore: 93, reason: 'Races <b>with</b> friends.' },
      ]) +
      '\n```',
  );
  await page.getByLabel('Search the catalog').fill('co-op racing with friends');
  await page.getByLabel('Search the catalog').press('Enter');
  await page.getByTestId('ai-banner').waitFor();

  const chat = await ai.waitForChat(1);
  assert.equal(chat.provider, 'openai');
  assert.match(chat.messages.at(-1)?.content ?? '', /co-op racing with friends/);
  assert.equal(await page.getByTestId('ai-banner-title').textContent(), 'AI Semantic Matches for "co-op racing with friends"');
  await page.getByText('2 Results').waitFor();
  const cards = page.getByTestId('catalog-card');
  assert.deepEqual(await cards.evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-app-id'))), ['rope-rally', 'iron-tide']);
  assert.equal(await cards.first().getByTestId('ai-match').locator('p').textContent(), '"Races <b>with</b> friends."');
  assert.equal(await page.getByRole('combobox').inputValue(), 'ai_match');

  await page.getByRole('button', { name: 'Clear AI Filter' }).click();
  await page.getByTestId('ai-banner').waitFor({ state: 'detached' });
  assert.equal(await cards.count(), 4);
  assert.deepEqual(session.errors, []);
  await session.close();
});
