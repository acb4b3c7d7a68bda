// The settings and feedback dialogs in Debian's Chromium against the stand-in web API: what a
// playtester may change, what a save hands to the launcher, and a report reaching the studio.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil } from './support/page_session.ts';

const PLAYER = { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };

const fixture = usePageFixture();

const signedInStorage = () => ({
  tovren_launcher_api_url: fixture.api.baseUrl,
  tovren_launcher_token: fixture.api.tokenFor(PLAYER.email),
  tovren_launcher_user: JSON.stringify(PLAYER),
});

test('a playtester renames themself and moves the games folder; the save reaches the launcher whole', async () => {
  fixture.api.clearLog();
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, signedInStorage());
  const { page, nativeCalls } = session;
  await page.getByTestId('title-page').waitFor();
  await page.getByRole('button', { name: 'Settings' }).click();
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByText('Playtester Preferences').waitFor();
  assert.deepEqual(await dialog.getByRole('tab').allTextContents(), ['Profile & Account', 'Game Storage', 'Network & Updates', 'Voice & Audio', 'AI Assistant']);

  await dialog.getByLabel('Display Name').fill('Pat Tester');
  await dialog.getByRole('tab', { name: 'Game Storage' }).click();
  await dialog.getByLabel('Default Games Directory').fill('/srv/games');
  const savesBefore = nativeCalls.filter((call) => call.command === 'update_launcher_settings').length;
  await dialog.getByRole('button', { name: 'Save Settings' }).click();
  await dialog.getByText('Settings Saved!').waitFor();
  await dialog.waitFor({ state: 'detached' });

  const profile = fixture.api.log.filter((entry) => entry.pathname === '/api/auth/profile').at(-1);
  assert.deepEqual(profile?.body, { displayName: 'Pat Tester' });
  assert.equal(await page.getByTestId('account-name').textContent(), 'Pat Tester');
  const saves = nativeCalls.filter((call) => call.command === 'update_launcher_settings');
  assert.equal(saves.length, savesBefore + 1);
  const saved = saves.at(-1)!.args.settings as Record<string, unknown>;
  assert.equal(saved.defaultInstallDir, '/srv/games');
  const ai = saved.aiSettings as Record<string, unknown>;
  for (const key of ['geminiApiKey', 'claudeApiKey', 'openaiApiKey']) assert.equal(key in ai, false, key);
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('an emptied games folder is refused by the form and nothing is saved', async () => {
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, signedInStorage());
  const { page, nativeCalls } = session;
  await page.getByTestId('title-page').waitFor();
  await page.getByRole('button', { name: 'Settings' }).click();
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByRole('tab', { name: 'Game Storage' }).click();
  const field = dialog.getByLabel('Default Games Directory');
  await field.fill('');
  const savesBefore = nativeCalls.filter((call) => call.command === 'update_launcher_settings').length;
  // The browser refuses the submission with an "invalid" event on the field, in the same task
  // in which the save would otherwise have started.
  const refused = field.evaluate((input) => new Promise<boolean>((resolve) => input.addEventListener('invalid', () => resolve(true), { once: true })));
  await dialog.getByRole('button', { name: 'Save Settings' }).click();
  assert.equal(await refused, true);
  assert.equal(await dialog.getByText('Settings Saved!').count(), 0);
  assert.ok(await dialog.isVisible());
  assert.equal(nativeCalls.filter((call) => call.command === 'update_launcher_settings').length, savesBefore);
  await session.close();
});

test('the settings dialog keeps one size on every tab, so its buttons stay put', async () => {
  const admin = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(admin.email),
    tovren_launcher_user: JSON.stringify(admin),
  });
  const { page } = session;
  await page.getByTestId('title-page').waitFor();
  await page.getByRole('button', { name: 'Settings' }).click();
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  // The dialog's chunk loads on its first opening.
  await dialog.getByRole('tab').first().waitFor();
  const tabs = await dialog.getByRole('tab').allTextContents();
  assert.equal(tabs.length, 6);
  const boxes = new Map<string, string>();
  for (const name of tabs) {
    const tab = dialog.getByRole('tab', { name });
    await tab.click();
    await dialog.locator('[role=tab][aria-selected=true]', { hasText: name }).waitFor();
    const frame = await dialog.locator(':scope > div').boundingBox();
    const save = await dialog.getByRole('button', { name: 'Save Settings' }).boundingBox();
    boxes.set(name, JSON.stringify({ frame, save }));
  }
  assert.equal(new Set(boxes.values()).size, 1, [...boxes].map(([tab, box]) => `${tab}: ${box}`).join('\n'));
  await session.close();
});

test('a private report about a title reaches the studio', async () => {
  fixture.api.clearLog();
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, signedInStorage());
  const { page } = session;
  await page.getByTestId('title-page').waitFor();
  const appId = await page.getByTestId('title-page').getAttribute('data-app-id');
  await page.getByRole('button', { name: 'Feedback' }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Send Private Suggestion / Feedback' });
  await dialog.getByRole('button', { name: 'Bug Report' }).click();
  await dialog.getByLabel('Subject / Summary').fill('  Door clips through wall  ');
  const submit = dialog.getByRole('button', { name: 'Submit Private Feedback' });
  await dialog.getByLabel('Detailed Feedback').fill('too short');
  assert.equal(await submit.isDisabled(), true);
  await dialog.getByLabel('Detailed Feedback').fill('The north door in level 2 clips through the wall.');
  await submit.click();
  await dialog.getByText('Feedback Transmitted!').waitFor();

  await waitUntil('the report', () => fixture.api.log.some((entry) => entry.pathname === '/api/feedback'));
  const sent = fixture.api.log.find((entry) => entry.pathname === '/api/feedback')!;
  assert.deepEqual(sent.body, { appId, category: 'bug', title: 'Door clips through wall', content: 'The north door in level 2 clips through the wall.' });
  await dialog.getByRole('button', { name: 'Done' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.deepEqual(session.errors, []);
  await session.close();
});
