// The settings dialog in the real launcher: the kvsc check and the test notification go through
// the real commands, and a save lands in settings.json, keeping what the dialog does not show.
// Where no notification service runs, the test notification reports notify-send's failure.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { access, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { ADMIN, PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';

describe('the settings dialog in the real launcher', { timeout: 180000 }, () => {
  let settingsFile: string;
  let deadWritersFile: string;
  let liveWritersFile: string;

  const fixture = useLauncherFixture({
    tray: true,
    notifications: true,
    async prepare({ session }) {
      // A key the page does not know must survive the page's save.
      const configDir = join(session.env.XDG_CONFIG_HOME!, 'TovrenGames');
      settingsFile = join(configDir, 'settings.json');
      await mkdir(configDir, { recursive: true });
      await writeFile(settingsFile, JSON.stringify({ p4Port: 'ssl:old.example:1666', p4User: 'Old', defaultInstallDir: '/srv/games', theme: 'dark', futureKey: { keep: true } }));
      // What a save cut off by a kill leaves: the temporary file of a process that is gone, and
      // one of a process that still runs.
      const gone = spawnSync('true').pid;
      deadWritersFile = join(configDir, `.settings.json.${gone}.4.tmp`);
      liveWritersFile = join(configDir, `.settings.json.${process.pid}.5.tmp`);
      await writeFile(deadWritersFile, '{"p4Port":');
      await writeFile(liveWritersFile, '{"p4Port":');
    },
    signIn: ADMIN,
  });

  test('removes at start what a killed save left, and only that', async () => {
    const exists = (path: string) => access(path).then(() => true, () => false);
    await waitUntil('the dead writer\'s temporary file gone', async () => !(await exists(deadWritersFile)));
    assert.equal(await exists(liveWritersFile), true);
  });

  test('checks kvsc, sends a test notification and saves the Perforce server', async () => {
    const { session, launcher: { page } } = fixture;
    await page.getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await dialog.getByText('Launcher & Developer Settings').waitFor();

    await dialog.getByRole('tab', { name: 'Source Control' }).click();
    assert.equal(await dialog.getByLabel('P4PORT (Server & Port)').inputValue(), 'ssl:old.example:1666');
    await dialog.getByLabel('KVSC CLI Executable (kvsc.exe)').fill(join(session.root, 'no-such-kvsc'));
    await dialog.getByRole('button', { name: 'Check Binaries' }).click();
    await dialog.getByText('CLI: Not Detected').waitFor();
    await dialog.getByText('GUI App: Not Found').waitFor();

    await dialog.getByRole('tab', { name: 'Network & Updates' }).click();
    await session.bus!.waitFor((line) => 'item' in line);
    await dialog.getByRole('button', { name: 'Send Test Notification' }).click();
    const shown = await session.bus!.waitFor((line) => 'notification' in line);
    assert.equal(shown.summary, '🎮 Test Notification: Tovren Launcher');
    await dialog.getByText('Notification sent! Check your Linux desktop notifications.').waitFor();

    await dialog.getByRole('tab', { name: 'Source Control' }).click();
    await dialog.getByLabel('P4PORT (Server & Port)').fill('ssl:perforce.example:1666');
    await dialog.getByRole('button', { name: 'Save Settings' }).click();
    await dialog.waitFor({ state: 'detached' });

    const read = async () => JSON.parse(await readFile(settingsFile, 'utf8')) as Record<string, unknown>;
    await waitUntil('the save on disk', async () => (await read()).p4Port === 'ssl:perforce.example:1666');
    const saved = await read();
    assert.equal(saved.p4User, 'Old');
    assert.deepEqual(saved.futureKey, { keep: true });
    assert.equal(saved.kvscExecutablePath, join(session.root, 'no-such-kvsc'));
  });
});

describe('the test notification where no notification service runs', { timeout: 180000 }, () => {
  const fixture = useLauncherFixture({ tray: false, notifications: false, signIn: PLAYER });

  test('shows the failure of the fallback, not a success', async () => {
    const { page } = fixture.launcher;
    await page.getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await dialog.getByRole('tab', { name: 'Network & Updates' }).click();
    await dialog.getByRole('button', { name: 'Send Test Notification' }).click();
    const failure = dialog.getByText(/^Notification error: /);
    await failure.waitFor();
    assert.match((await failure.textContent()) ?? '', /^Notification error: Failed to show notify-send toast \(exit status 1\): .+/);
    assert.equal(await dialog.getByText(/^Notification sent!/).count(), 0);
  });
});
