// A title's community chat in Debian's Chromium against the stand-in web API: a send with its
// exact body and pending state, the refused send kept as the local copy, the built-in channels
// when chat cannot be reached, what a playtester may not do, a poll from creation to its close,
// and "Catch Me Up" through the stand-in AI provider. Outside text stays text throughout.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { routeAiProviders, startAiProvider, type AiProviderStandIn } from '../webapi/ai_provider.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';
import { storedJson } from './support/page_store.ts';

const APP = 'rope-rally';
const GENERAL = `chan_${APP}_general`;
const TITLE = {
  id: APP,
  name: 'Rope Rally',
  tagline: 'Swing through the ruins.',
  description: 'A grapple racer.',
  iconUrl: '',
  bannerUrl: '',
  defaultAccess: 'public',
  userAccessLevel: 'playtester',
  tags: ['Racing'],
  packagedConfig: { enabled: false, executableRelativePath: '', channels: {} },
};

const USERS = {
  admin: { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 },
  player: { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 },
  dev: { id: 'user_dev', email: 'dev@tovren.test', displayName: 'Dana Dev', globalRole: 'user', projectAccess: { [APP]: 'developer' }, tovrenBucks: 0 },
};
type Who = keyof typeof USERS;

// Markup an attacker might post; it must show as these characters and run nothing.
const HOSTILE = '<img src=x onerror="window.__chatRan=1">';

// A fake microphone, so that a voice channel row can join for real.
const fixture = usePageFixture({ chromiumArgs: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'] });
let ai: AiProviderStandIn;

before(async () => {
  ai = await startAiProvider();
});

after(async () => {
  await ai?.stop();
});

// Each test starts from the title with no messages, channels or polls of its own.
function fresh(): void {
  const { state } = fixture.api;
  if (!state.apps.includes(TITLE)) state.apps.push(TITLE);
  if (!state.findUser(USERS.dev.id)) state.addUser({ ...USERS.dev, password: 'dev-password' });
  state.messages = [];
  state.polls = [];
  state.channels = state.channels.filter((channel) => channel.appId !== APP);
  fixture.api.clearScripts();
  fixture.api.clearLog();
  ai.clear();
}

let stamp = Date.parse('2026-03-02T10:00:00Z');
function seedMessage(who: Who, content: string, role: string) {
  const user = USERS[who];
  const message = { id: `seed_${stamp}`, channelId: GENERAL, appId: APP, userId: user.id, userName: user.displayName, userRole: role, content, createdAt: new Date(stamp).toISOString() };
  stamp += 60_000;
  fixture.api.state.messages.push(message);
  return message;
}

interface OpenOptions {
  accessLevel?: string;
  storage?: Record<string, string>;
  // Runs before the chat opens, e.g. to cut the page off from the chat routes.
  prepare?: (page: Page) => Promise<void>;
}

// Signed in as one of the users, in the title's chat tab.
async function openChat(who: Who, options: OpenOptions = {}): Promise<PageSession> {
  TITLE.userAccessLevel = options.accessLevel ?? 'playtester';
  const user = USERS[who];
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(user.email),
    tovren_launcher_user: JSON.stringify(user),
    ...options.storage,
  });
  await options.prepare?.(session.page);
  await enterChat(session.page);
  return session;
}

async function enterChat(page: Page): Promise<void> {
  await page.locator(`button[data-app-id="${APP}"]`).click();
  await page.getByRole('tab', { name: /Chat$/ }).click();
  await page.getByTestId('community-chat').waitFor();
}

const requests = (method: string, path: string) => fixture.api.log.filter((entry) => entry.method === method && entry.pathname === path);
const message = (page: Page, text: string) => page.getByTestId('chat-message').filter({ has: page.getByTestId('message-body').getByText(text, { exact: true }) });

test('a send goes out with its exact body, shows "Sending..." until the web API answers, and outside text stays text', async () => {
  fresh();
  seedMessage('admin', `Patch is up ${HOSTILE} \`hotfix-2\` done`, 'admin');
  seedMessage('admin', '```ts\nconst a = "<b>x</b>";\n```', 'admin');
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  fixture.api.script('POST', '/api/chat/messages', async (request) => {
    await held;
    const sent = { id: 'msg_held', channelId: GENERAL, appId: APP, userId: USERS.player.id, userName: USERS.player.displayName, userRole: 'playtester', content: (request.body as { content: string }).content, createdAt: new Date().toISOString() };
    fixture.api.state.messages.push(sent);
    return { status: 201, body: { message: sent } };
  }, { times: 1 });

  const session = await openChat('player');
  const { page } = session;
  await page.getByTestId('message-body').first().waitFor();
  assert.equal(await page.getByTestId('message-body').first().innerText(), `Patch is up ${HOSTILE} hotfix-2 done`);
  assert.equal(await page.getByTestId('message-body').first().locator('code').innerText(), 'hotfix-2');
  assert.equal(await page.getByTestId('code-block').locator('pre').innerText(), 'ts\nconst a = "<b>x</b>";');
  assert.equal(await page.getByTestId('message-pane').locator('img[src="x"], b').count(), 0);
  assert.equal(await page.getByTestId('message-pane').getByText('ORVEL MANAGER', { exact: true }).count(), 1, 'the second message continues the first one\'s group');

  const box = page.getByRole('textbox', { name: 'Message' });
  assert.equal(await box.getAttribute('placeholder'), 'Message #general (Enter to send, Shift+Enter for newline)');
  await box.fill(`  ${HOSTILE}\nsecond line  `);
  await box.press('Enter');
  const pending = page.getByTestId('chat-message').last();
  await pending.getByText('Sending...').waitFor();
  assert.equal(await box.inputValue(), '');

  release();
  await page.locator('[data-message-id="msg_held"]').waitFor();
  assert.deepEqual(requests('POST', '/api/chat/messages').map((entry) => entry.body), [{ channelId: GENERAL, appId: APP, content: `${HOSTILE}\nsecond line` }]);
  assert.equal(await page.getByText('Sending...').count(), 0);
  assert.equal(await page.locator('[data-message-id="msg_held"]').getByTestId('message-body').innerText(), `${HOSTILE}\nsecond line`);
  // The next poll brings the sent message again; it is not shown twice.
  const polled = requests('GET', '/api/chat/messages').length;
  await waitUntil('a poll after the send', () => requests('GET', '/api/chat/messages').slice(polled).some((entry) => entry.url.includes('after=')), 15_000);
  await waitUntil('its reply applied', async () => (await page.locator('[data-message-id="msg_held"]').count()) === 1);
  assert.equal(await page.getByTestId('chat-message').count(), 3);
  assert.equal(await page.evaluate(() => (window as unknown as { __chatRan?: number }).__chatRan), undefined);
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('a send the web API refuses stays marked as not sent under the channel\'s local copy, and goes out on Retry', async () => {
  fresh();
  fixture.api.script('POST', '/api/chat/messages', { status: 500, body: { error: 'database down' } }, { times: 1 });
  const session = await openChat('player');
  const { page } = session;
  await page.getByText('Welcome to #general!').waitFor();
  assert.equal(await page.getByText('This is the start of the #general channel for Rope Rally. Say hello and start the conversation!').count(), 1);
  const box = page.getByRole('textbox', { name: 'Message' });
  await box.fill('kept while the server is down');
  await page.getByRole('button', { name: 'Send message' }).click();

  const kept = message(page, 'kept while the server is down');
  await kept.waitFor();
  await waitUntil('the send settled', async () => (await page.getByText('Sending...').count()) === 0);
  assert.match((await kept.getAttribute('data-message-id')) ?? '', /^local_msg_[0-9a-z]+$/);
  assert.equal(await kept.getByTestId('send-failure').locator('span').innerText(), 'Failed to send: the web service failed to handle the request (HTTP 500).');
  // The copy is the signed-in account's own.
  const stored = async () => ((await storedJson(page, `tovren_launcher_chat_${GENERAL}@${USERS.player.id}`)) ?? []) as Record<string, string>[];
  assert.deepEqual(
    (await stored()).map((entry: Record<string, string>) => [entry.content, entry.userId, entry.userName, entry.channelId, entry.appId]),
    [['kept while the server is down', USERS.player.id, USERS.player.displayName, GENERAL, APP]],
  );
  assert.equal(fixture.api.state.messages.length, 0);

  // Sent again, the confirmed message takes the copy's place.
  await kept.getByTitle('Send this message again').click();
  await waitUntil('the message confirmed', () => fixture.api.state.messages.length === 1);
  await waitUntil('its row confirmed', async () => (await page.getByTestId('send-failure').count()) === 0 && (await page.getByText('Sending...').count()) === 0);
  const confirmedId = String(fixture.api.state.messages[0].id);
  assert.equal(await page.locator(`[data-message-id="${confirmedId}"]`).getByTestId('message-body').innerText(), 'kept while the server is down');
  assert.equal(await page.getByTestId('chat-message').count(), 1);
  assert.deepEqual((await stored()).map((entry: Record<string, string>) => entry.id), [confirmedId]);
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('when chat cannot be reached the built-in channels serve, and a message sent there survives a reload', async () => {
  fresh();
  const session = await openChat('player', { prepare: (page) => page.route(/\/api\/chat\//, (route) => route.abort('connectionrefused')) });
  const { page } = session;
  // The built-in channel has no messages kept here, so its pane says why none came.
  await page.getByText('The messages of #general could not be loaded: the web service cannot be reached.').waitFor();
  assert.equal(await page.getByText('Welcome to #general!').count(), 0);
  assert.deepEqual(await page.getByTestId('text-channels').getByRole('button').allTextContents(), ['#general']);
  assert.deepEqual(await page.getByTestId('voice-channels').getByRole('button').allTextContents(), ['General Voice']);
  assert.equal(await page.getByTestId('chat-channel-name').textContent(), '#general');
  assert.equal(await page.getByText('General discussion').count(), 1);

  await page.getByRole('textbox', { name: 'Message' }).fill('anyone here?');
  await page.getByRole('textbox', { name: 'Message' }).press('Enter');
  await message(page, 'anyone here?').waitFor();
  await waitUntil('the send settled', async () => (await page.getByText('Sending...').count()) === 0);

  // Outside the launcher the signed-in token lives only in the page's memory: hand it over again.
  await page.evaluate((token) => localStorage.setItem('tovren_launcher_token', token), fixture.api.tokenFor(USERS.player.email));
  await page.reload();
  await enterChat(page);
  await message(page, 'anyone here?').waitFor();
  assert.equal(await page.getByTestId('chat-message').count(), 1);
  assert.deepEqual(fixture.api.log.filter((entry) => entry.pathname.startsWith('/api/chat/')).map((entry) => entry.url), []);
  await session.close();
});

test('a playtester sees no manager controls and may delete only their own messages', async () => {
  fresh();
  seedMessage('admin', 'Welcome, testers', 'admin');
  seedMessage('player', 'Thanks!', 'playtester');
  fixture.api.state.polls.push({ id: 'poll_seen', appId: APP, question: 'Which map next?', options: [{ id: 'a', text: 'Docks' }, { id: 'b', text: 'Cliffs' }], votes: {}, allowMultiple: false, isClosed: false, createdBy: USERS.admin.id, creatorName: 'Studio Admin', createdAt: new Date().toISOString() });
  const session = await openChat('player');
  const { page } = session;
  await message(page, 'Thanks!').waitFor();
  assert.deepEqual(
    [await message(page, 'Welcome, testers').getByText('ORVEL MANAGER').count(), await message(page, 'Thanks!').getByText('TESTER').count()],
    [1, 1],
  );
  assert.equal(await message(page, 'Welcome, testers').getByTitle('Delete message').count(), 0);
  assert.equal(await message(page, 'Thanks!').getByTitle('Delete message').count(), 1);
  for (const title of ['Create Text Channel', 'Create Voice Channel']) assert.equal(await page.getByTitle(title).count(), 0, title);

  await page.getByTestId('poll-banner').getByRole('button', { name: 'Vote Now →' }).click();
  await page.getByTestId('poll-card').waitFor();
  for (const name of ['Create Poll', 'Close Poll', 'Delete Poll']) assert.equal(await page.getByRole('button', { name, exact: true }).count(), 0, name);
  await page.getByTestId('poll-option').filter({ hasText: 'Cliffs' }).click();
  await page.getByText('• You voted in this poll').waitFor();
  // The vote shows at once; the web API hears of it a moment later.
  await waitUntil('the vote at the stand-in', () => requests('POST', '/api/polls/poll_seen/vote').length > 0);
  assert.deepEqual(requests('POST', '/api/polls/poll_seen/vote').map((entry) => entry.body), [{ optionId: 'b' }]);

  await page.locator('[data-testid="text-channels"] button').first().click();
  const own = message(page, 'Thanks!');
  const ownId = await own.getAttribute('data-message-id');
  await own.hover();
  await own.getByTitle('Delete message').click();
  assert.equal(await message(page, 'Thanks!').count(), 0);
  await waitUntil('the deletion at the stand-in', () => requests('DELETE', `/api/chat/messages/${ownId}`).some((entry) => entry.status === 200));
  assert.deepEqual(fixture.api.state.messages.map((m) => m.content), ['Welcome, testers']);
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('a manager creates a channel, publishes a poll, votes, and closes it', async () => {
  fresh();
  const session = await openChat('dev', { accessLevel: 'developer' });
  const { page } = session;
  await page.getByText('Welcome to #general!').waitFor();
  await page.getByTitle('Create Text Channel').click();
  const create = page.getByRole('dialog', { name: 'Create Text Channel' });
  await create.getByPlaceholder('general, patch-notes, memes...').fill('  patch-notes ');
  await create.getByRole('button', { name: 'Create Channel' }).click();
  await create.waitFor({ state: 'detached' });
  await page.getByText('Welcome to #patch-notes!').waitFor();
  assert.deepEqual(requests('POST', '/api/chat/channels').map((entry) => entry.body), [{ appId: APP, name: 'patch-notes', channelType: 'text' }]);
  assert.deepEqual(await page.getByTestId('text-channels').getByRole('button').allTextContents(), ['#general', '#patch-notes']);

  await page.getByRole('button', { name: 'Polls & Voting' }).click();
  await page.getByText('No Community Polls Yet').waitFor();
  await page.getByRole('button', { name: 'Create First Community Poll' }).click();
  const dialog = page.getByRole('dialog', { name: 'Create Community Poll' });
  await dialog.getByPlaceholder('e.g. Which boss arena mechanic felt most challenging?').fill('  Which map next?  ');
  await dialog.getByPlaceholder('Option 1').fill(' Docks ');
  await dialog.getByPlaceholder('Option 2').fill('Cliffs');
  await dialog.getByRole('button', { name: 'Add Another Option' }).click();
  await dialog.getByPlaceholder('Option 3').fill('   ');
  await dialog.getByText('Allow Multiple Selections').click();
  await dialog.getByRole('button', { name: 'Publish Poll' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.deepEqual(requests('POST', '/api/polls').map((entry) => entry.body), [{ appId: APP, question: 'Which map next?', options: ['Docks', 'Cliffs'], allowMultiple: true }]);

  const card = page.getByTestId('poll-card');
  await card.getByText('Posted by Dana Dev').waitFor();
  assert.equal(await card.getByText('ACTIVE POLL').count(), 1);
  assert.equal(await card.getByText('Multi-Select').count(), 1);
  const docks = card.getByTestId('poll-option').filter({ hasText: 'Docks' });
  const cliffs = card.getByTestId('poll-option').filter({ hasText: 'Cliffs' });
  await docks.click();
  await cliffs.click();
  await card.getByText('2 total votes').waitFor();
  await waitUntil('both votes at the stand-in', () => requests('POST', `/api/polls/${fixture.api.state.polls[0].id}/vote`).length === 2);
  await waitUntil('the stand-in\'s counts shown', async () => (await docks.innerText()).includes('50%') && (await cliffs.innerText()).includes('(1 vote)'));

  await card.getByRole('button', { name: 'Close Poll' }).click();
  await card.getByText('CLOSED').waitFor();
  assert.equal(await card.getByText('Poll finalized').count(), 1);
  assert.equal(await docks.isDisabled(), true);
  const pollId = String(fixture.api.state.polls[0].id);
  await waitUntil('the close at the stand-in', () => fixture.api.state.polls[0].isClosed === true);
  assert.deepEqual(requests('PATCH', `/api/polls/${pollId}/status`).map((entry) => entry.body), [{ isClosed: true }]);

  await page.locator('[data-testid="text-channels"] button').first().click();
  await page.getByTestId('chat-view').waitFor();
  assert.equal(await page.getByTestId('poll-banner').count(), 0, 'no open poll, no banner');
  assert.equal(await page.getByTestId('open-poll-count').count(), 0);
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('"Catch Me Up" recaps the channel through the AI provider, shows its answer as text and hands on to the assistant', async () => {
  fresh();
  seedMessage('admin', 'Raid night moves to Friday 20:00', 'admin');
  seedMessage('player', 'The grapple clips through the tower wall', 'playtester');
  seedMessage('dev', `Fix is in review ${HOSTILE}`, 'developer');
  ai.queue(
    '```json\n' +
      JSON.stringify({
        executiveSummary: `Raid night moved; a grapple bug is being fixed. ${HOSTILE}`,
        topics: [{ title: 'Raid night', summary: 'Moved to Friday.', sentiment: 'positive', keyParticipants: ['Studio Admin'] }],
        actionItemsOrDecisions: ['Raid on Friday 20:00'],
        bugsOrIssuesMentioned: ['Grapple clips through the tower wall'],
      }) +
      '\n```',
  );
  const session = await openChat('player', { storage: { tovren_launcher_ai_settings: JSON.stringify({ provider: 'claude', claudeApiKey: 'sk-ant-e2e' }) } });
  const { page } = session;
  await routeAiProviders(page, ai);
  await message(page, 'Raid night moves to Friday 20:00').waitFor();
  await page.getByRole('button', { name: 'Catch Me Up' }).click();
  const dialog = page.getByRole('dialog', { name: 'Catch Me Up' });
  await dialog.getByTestId('chat-recap').waitFor();

  const chat = await ai.waitForChat(1);
  const prompt = chat.messages.at(-1)!.content;
  assert.match(prompt, /away from the channel "#general" for the game "Rope Rally"/);
  assert.match(prompt, /MESSAGES TRANSCRIPT \(3 messages\):\n\[[^\]]+\] Studio Admin: Raid night moves to Friday 20:00\n\[[^\]]+\] Pat Player: The grapple clips/);
  assert.equal(await dialog.getByTestId('summary-context').innerText(), '#general');
  assert.match(await dialog.getByTestId('recap-stats').innerText(), /3 Messages Analyzed[\s\S]*3 Participants: Studio Admin, Pat Player, Dana Dev$/);
  assert.equal(await dialog.getByText(`Raid night moved; a grapple bug is being fixed. ${HOSTILE}`).count(), 1);
  assert.equal(await dialog.locator('img').count(), 0);
  assert.equal(await dialog.getByText('Positive').count(), 1);
  assert.equal(await dialog.getByText('Raid on Friday 20:00').count(), 1);

  await dialog.getByRole('button', { name: 'Triage in Copilot →' }).click();
  await dialog.waitFor({ state: 'detached' });
  const handed = await ai.waitForChat(2);
  assert.equal(
    handed.messages.at(-1)!.content,
    'Here are the bugs mentioned in the #general chat:\n- Grapple clips through the tower wall\n\nHelp me analyze reproduction steps and triage these.',
  );
  assert.equal(await page.evaluate(() => (window as unknown as { __chatRan?: number }).__chatRan), undefined);
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('a voice channel row joins and leaves through the voice engine and shows who is in the room', async () => {
  fresh();
  const session = await openChat('player');
  const { page } = session;
  const voiceLog: string[] = [];
  page.on('console', (line) => {
    if (line.text().startsWith('[Voice]')) voiceLog.push(line.text());
  });
  // The voice widget names its room with the same test id, so the row is looked up in the list.
  const row = page.getByTestId('voice-channels').getByTestId('voice-channel').filter({ hasText: 'Voice' });
  await row.waitFor();
  assert.equal(await row.getByTestId('voice-participant').count(), 0);
  await row.getByRole('button').first().click();
  await row.getByText('Connected', { exact: true }).waitFor();
  await waitUntil('the own entry in the room', async () => (await row.getByTestId('participant-name').allTextContents()).join() === 'Pat Player (you)');
  assert.deepEqual(requests('POST', '/api/voice/join').map((entry) => (entry.body as { channelId: string }).channelId), [`chan_${APP}_voice`]);
  await page.getByTestId('voice-widget').waitFor();
  // Leave once the join has run its course: the room has heard the first heartbeat.
  await waitUntil('the first heartbeat', () => requests('POST', '/api/voice/heartbeat').length > 0, 20_000);

  await row.getByRole('button').first().click();
  await waitUntil('the leave at the stand-in', () => requests('POST', '/api/voice/leave').length === 1, 20_000).catch((error: Error) => {
    throw new Error(`${error.message}; the engine's log:\n${voiceLog.join('\n')}`);
  });
  assert.equal(requests('POST', '/api/voice/join').length, 1, 'the second click left rather than joined again');
  await waitUntil('the row back to its resting state', async () => (await row.getByText('Connected', { exact: true }).count()) === 0);
  assert.equal(await page.getByTestId('voice-widget').count(), 0);
  assert.deepEqual(session.errors, []);
  await session.close();
});
