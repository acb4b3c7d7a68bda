// The shell in Debian's Chromium against the stand-in web API: the offline start, signing in
// and the first heartbeat, the UI-scale keys, following a title, signing out, the update
// offer and a match callout of another player.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { usePageFixture } from './support/page_fixture.ts';
import { startWebApi } from '../webapi/server.ts';
import { openPage, waitUntil } from './support/page_session.ts';
import { storedJson } from './support/page_store.ts';

const PLAYER = { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };

const fixture = usePageFixture();

const indexUrl = () => `${fixture.server.url}/index.html`;
const signedInStorage = () => ({
  tovren_launcher_api_url: fixture.api.baseUrl,
  // An old plain token is moved into the secret store at start, so it seeds a signed-in page.
  tovren_launcher_token: fixture.api.tokenFor(PLAYER.email),
  tovren_launcher_user: JSON.stringify(PLAYER),
});
const loginDialog = (page: Page) => page.getByRole('dialog', { name: 'Studio Authentication' });
const libraryNames = (page: Page) => page.getByTestId('library').locator('button[data-app-id] span.block.truncate.text-sm').allTextContents();

test('offline, the built-in titles show with Ombertide selected behind a sign-in that cannot be closed', async () => {
  const session = await openPage(fixture.browser, indexUrl());
  const { page } = session;
  await loginDialog(page).waitFor();
  await page.getByTestId('title-page').waitFor();
  assert.deepEqual(await libraryNames(page), ['Ombertide', 'Sodrick', 'Mirelay', 'Peskwin', 'Vantrel']);
  assert.equal(await page.getByTestId('title-page').getAttribute('data-app-id'), 'ombertide');
  assert.equal(await page.locator('button[data-app-id="ombertide"]').getAttribute('aria-current'), 'true');
  assert.equal(await loginDialog(page).getByRole('button', { name: 'Close' }).count(), 0);
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  assert.ok(await loginDialog(page).isVisible(), 'the sign-in dialog stays open');
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('signing in closes the dialog, reloads the catalogue and sends the first heartbeat', async () => {
  fixture.api.clearLog();
  const session = await openPage(fixture.browser, indexUrl(), { tovren_launcher_api_url: fixture.api.baseUrl });
  const { page } = session;
  const dialog = loginDialog(page);
  await dialog.getByLabel('Email Address').fill('  player@tovren.test ');
  await dialog.getByLabel('Password', { exact: true }).fill('wrong-password');
  await dialog.locator('button[type=submit]').click();
  await dialog.getByRole('alert').waitFor();
  assert.equal(await dialog.getByRole('alert').textContent(), 'Invalid email or password');

  await dialog.getByLabel('Password', { exact: true }).fill('player-password');
  await dialog.locator('button[type=submit]').click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await page.getByTestId('account-name').textContent(), 'Pat Player');

  await waitUntil('the first heartbeat', () => fixture.api.log.some((entry) => entry.pathname === '/api/presence/heartbeat'));
  const heartbeat = fixture.api.log.find((entry) => entry.pathname === '/api/presence/heartbeat')!;
  assert.deepEqual(heartbeat.body, { activity: null });
  assert.match(heartbeat.authorization ?? '', /^Bearer .+/);
  const login = fixture.api.log.filter((entry) => entry.pathname === '/api/auth/login').at(-1)!;
  assert.deepEqual(login.body, { email: 'player@tovren.test', password: 'player-password' });
  // The reload for the account may still be on its way when the heartbeat is in.
  await waitUntil('the catalogue reload for the account', () =>
    fixture.api.log.some((entry) => entry.pathname === '/api/apps' && /^Bearer .+/.test(entry.authorization ?? '')),
  );

  await waitUntil('the local game server learns the player', () =>
    session.nativeCalls.some((call) => call.command === 'set_local_server_user_profile' && call.args.userId === 'user_player'),
  );
  // The two calls are logged one after the other, each once the page's console line is read.
  await waitUntil('the local game server gets the token', () =>
    session.nativeCalls.some((call) => call.command === 'set_local_server_auth' && call.args.token !== null),
  );
  const auth = session.nativeCalls.filter((call) => call.command === 'set_local_server_auth').at(-1)!;
  assert.deepEqual(auth.args, { token: '[redacted]', apiUrl: fixture.api.baseUrl });
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('Ctrl with =, - and 0 steps the UI scale within 85 to 135 and saves only changes', async () => {
  const session = await openPage(fixture.browser, indexUrl(), { tovren_launcher_ui_scale: '130' });
  const { page, nativeCalls } = session;
  await page.getByTestId('title-page').waitFor();
  const rootSize = () => page.evaluate(() => document.documentElement.style.fontSize);
  const saves = () => nativeCalls.filter((call) => call.command === 'update_launcher_settings').map((call) => (call.args.settings as { uiScale: number }).uiScale);
  await waitUntil('the stored scale', async () => (await rootSize()) === '130%');

  const steps: [string, string][] = [
    ['Control+Equal', '135%'],
    ['Control+Equal', '135%'],
    ['Control+Minus', '130%'],
    ['Control+Digit0', '100%'],
    ['Control+Digit0', '100%'],
  ];
  for (const [keys, expected] of steps) {
    await page.keyboard.press(keys);
    await waitUntil(`${keys} → ${expected}`, async () => (await rootSize()) === expected);
  }
  await waitUntil('three saves', () => saves().length === 3);
  assert.deepEqual(saves(), [135, 130, 100]);
  assert.equal(await page.evaluate(() => localStorage.getItem('tovren_launcher_ui_scale')), '100');
  await page.keyboard.press('Equal');
  assert.equal(await rootSize(), '100%', 'without Ctrl the key does nothing');
  await session.close();
});

test('a star in the library follows the title without selecting it', async () => {
  fixture.api.clearLog();
  fixture.api.state.apps.push({ id: 'second-title', name: 'Second Title', tagline: '', description: '', iconUrl: '', bannerUrl: '', defaultAccess: 'public', userAccessLevel: 'playtester', tags: [] });
  const session = await openPage(fixture.browser, indexUrl(), signedInStorage());
  const { page } = session;
  await page.getByTestId('account-name').waitFor();
  await page.getByTestId('title-page').waitFor();
  assert.equal(await page.getByTestId('title-page').getAttribute('data-app-id'), 'standin-quest');

  const row = page.locator('li', { has: page.locator('button[data-app-id="second-title"]') });
  await row.hover();
  await row.getByTitle('Follow this game').click();
  await row.getByTitle('Unfollow this game').waitFor();
  await waitUntil('the follow request', () => fixture.api.log.some((entry) => entry.method === 'POST' && entry.pathname === '/api/apps/second-title/follow'));
  assert.ok(fixture.api.state.follows.get('user_player')?.has('second-title'));
  assert.equal(await page.getByTestId('title-page').getAttribute('data-app-id'), 'standin-quest');
  // The follows kept on the machine are the signed-in account's own.
  assert.deepEqual(await storedJson(page, 'tovren_launcher_local_follows@user_player'), ['second-title']);

  await page.getByRole('button', { name: 'Followed' }).click();
  assert.deepEqual(await libraryNames(page), ['Second Title']);
  await session.close();
  fixture.api.state.apps.pop();
  fixture.api.state.follows.clear();
});

test('signing out clears the account and the game server, and the sign-in cannot be dismissed', async () => {
  const session = await openPage(fixture.browser, indexUrl(), signedInStorage());
  const { page, nativeCalls } = session;
  await page.getByTestId('account-name').waitFor();
  await page.getByRole('button', { name: 'Account options' }).click();
  await page.getByRole('menuitem', { name: 'Sign Out' }).click();
  await loginDialog(page).waitFor();
  assert.equal(await loginDialog(page).getByRole('button', { name: 'Close' }).count(), 0);
  assert.equal(await page.getByTestId('account-name').count(), 0);
  assert.equal(await page.evaluate(() => localStorage.getItem('tovren_launcher_user')), null);
  assert.equal(await storedJson(page, 'tovren_launcher_user'), null);
  await waitUntil('the local game server forgets the player', () => {
    const last = nativeCalls.filter((call) => call.command === 'set_local_server_auth').at(-1);
    return last?.args.token === null;
  });
  const profile = nativeCalls.filter((call) => call.command === 'set_local_server_user_profile').at(-1);
  assert.deepEqual(profile?.args, { userId: null, displayName: null, email: null });
  await session.close();
});

test('a newer launcher release is offered in the sidebar; an older one is not', async () => {
  const release = (version: string) => ({ id: `rel-${version}`, version, buildNumber: 1, downloadUrl: 'https://downloads.tovren.invalid/l', sizeBytes: 1, releaseNotes: '', publishedAt: '' });
  for (const [version, offered] of [
    ['0.0.9', false],
    ['0.1.1', true],
  ] as const) {
    fixture.api.state.releases = [release(version)];
    fixture.api.clearLog();
    const session = await openPage(fixture.browser, indexUrl(), signedInStorage());
    const { page } = session;
    await waitUntil('the release query', () => fixture.api.log.some((entry) => entry.pathname === '/api/launcher/latest'));
    await page.getByTestId('title-page').waitFor();
    if (offered) {
      const notice = page.getByTestId('update-available');
      await notice.waitFor();
      assert.match((await notice.textContent()) ?? '', /Update Available\s*v0\.1\.1/);
      await notice.click();
      const dialog = page.getByRole('dialog', { name: 'Update Available' });
      await dialog.getByText('What\'s New in v0.1.1').waitFor();
      await dialog.getByRole('button', { name: 'Later' }).click();
      await dialog.waitFor({ state: 'detached' });
    } else {
      // The dialog's own check ends once its answer is applied: then an older release has had
      // its chance to show.
      await page.getByRole('button', { name: 'Settings' }).click();
      const settings = page.getByRole('dialog', { name: 'Settings' });
      await settings.getByRole('tab', { name: 'Network & Updates' }).click();
      const queries = () => fixture.api.log.filter((entry) => entry.pathname === '/api/launcher/latest').length;
      const before = queries();
      await settings.getByRole('button', { name: 'Check for Updates' }).click();
      await settings.getByRole('button', { name: 'Check for Updates' }).waitFor();
      assert.equal(queries(), before + 1);
      assert.equal(await settings.getByTestId('update-status').textContent(), 'Running the latest desktop build');
      assert.equal(await page.getByTestId('update-available').count(), 0);
    }
    await session.close();
  }
  fixture.api.state.releases = [];
});

test('another player\'s match callout shows once with a notification, and joining claims the bounty', async () => {
  fixture.api.state.beacons.push({
    id: 'beacon_e2e',
    appId: 'standin-quest',
    appName: 'Stand-in Quest',
    appIconUrl: '',
    sessionId: 'sess-77',
    hostUserId: 'user_admin',
    hostDisplayName: 'Studio Admin',
    bountyBucks: 50,
    mode: null,
    region: null,
    currentPlayers: 1,
    maxPlayers: 4,
    status: 'active',
    claimedBy: [],
  });
  const session = await openPage(fixture.browser, indexUrl(), signedInStorage());
  const { page, nativeCalls } = session;
  const toast = page.getByTestId('match-beacon-toast');
  await toast.waitFor();
  await waitUntil('the desktop notification', () => nativeCalls.some((call) => call.command === 'send_desktop_notification'));
  assert.deepEqual(nativeCalls.find((call) => call.command === 'send_desktop_notification')?.args, {
    title: '🎮 Match Available: Stand-in Quest',
    body: 'Studio Admin is looking for players! Join now to earn 50 Tovren Bucks!',
  });

  await page.getByRole('button', { name: 'Join & Launch Match' }).click();
  await page.getByTestId('reward-notice').waitFor();
  assert.match((await page.getByTestId('reward-notice').textContent()) ?? '', /\+50 Tovren Bucks Earned!.*Stand-in Quest/);
  // The coin's own title is part of the chip's text.
  await waitUntil('the new balance', async () => /\b70$/.test((await page.getByTestId('balance').textContent())?.trim() ?? ''));
  const pending = nativeCalls.findIndex((call) => call.command === 'set_pending_join_session');
  assert.deepEqual(nativeCalls[pending]?.args, { sessionId: 'sess-77', appId: 'standin-quest' });
  await toast.waitFor({ state: 'detached' });
  // Not installed here: the title page opens instead of a launch.
  assert.equal(nativeCalls.some((call) => call.command === 'launch_game'), false);
  assert.equal(await page.getByTestId('title-page').getAttribute('data-app-id'), 'standin-quest');
  await session.close();
  fixture.api.state.beacons.length = 0;
});

test('an empty catalogue shows the placeholder whose buttons open the catalogue views', async () => {
  const empty = await startWebApi({ empty: true });
  // Signed in, so that no sign-in dialog covers the placeholder's buttons.
  empty.state.addUser({ ...PLAYER, password: 'player-password' });
  const session = await openPage(fixture.browser, indexUrl(), {
    tovren_launcher_api_url: empty.baseUrl,
    tovren_launcher_token: empty.tokenFor(PLAYER.email),
    tovren_launcher_user: JSON.stringify(PLAYER),
  });
  const { page } = session;
  await page.getByTestId('no-game-selected').waitFor();
  assert.equal(await page.getByTestId('library').textContent(), 'No games in library.');
  assert.equal(await page.getByRole('heading', { name: 'No Game Selected' }).count(), 1);
  const placeholder = page.getByTestId('no-game-selected');
  await placeholder.getByRole('button', { name: 'Explore Catalog' }).click();
  await page.getByTestId('browse-catalog').waitFor();
  assert.equal(await placeholder.count(), 0);
  // The catalogue view has no way back to the placeholder of its own; a new page starts there.
  const second = await openPage(fixture.browser, indexUrl(), {
    tovren_launcher_api_url: empty.baseUrl,
    tovren_launcher_token: empty.tokenFor(PLAYER.email),
    tovren_launcher_user: JSON.stringify(PLAYER),
  });
  await second.page.getByTestId('no-game-selected').getByRole('button', { name: 'Greenlight Arena' }).click();
  await second.page.getByTestId('greenlight-arena').waitFor();
  await second.close();
  await session.close();
  await empty.stop();
});

test('the developer persona opens the hub, keeps a tab chosen in the header, and is stored', async () => {
  const admin = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };
  const session = await openPage(fixture.browser, indexUrl(), {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(admin.email),
    tovren_launcher_user: JSON.stringify(admin),
  });
  const { page } = session;
  await page.getByTestId('title-page').waitFor();
  await page.getByRole('button', { name: 'Dev Studio' }).click();
  await page.getByTestId('developer-hub').waitFor();
  await page.getByRole('tab', { name: 'Store & Playtest' }).click();
  await page.getByTestId('no-build').waitFor();
  assert.equal(await page.getByTestId('developer-hub').count(), 0);
  // Each account keeps its own.
  assert.equal(await page.evaluate(() => localStorage.getItem('tovren_launcher_persona_mode@user_admin')), 'developer');
  // Outside the launcher the token lives in page memory only, so the reload is signed out; the
  // persona comes back from storage all the same.
  await page.reload();
  await page.getByText('Studio & Dev Console').waitFor();
  await session.close();
});
