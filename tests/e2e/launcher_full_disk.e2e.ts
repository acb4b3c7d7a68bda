// The real launcher with its data folder full: a small tmpfs over the folder, filled before the
// launcher starts, in a mount namespace of the launcher's own (nothing is mounted for the rest
// of the machine). A sign-in whose token cannot be kept and a settings save whose write fails
// both say so; neither is reported as done. A keyring serves the secrets, as on a desktop (the
// keyring keeps its own files elsewhere; the launcher's index of the names it holds lives in the
// full folder). Mounting needs root (as in CI); elsewhere the test
// is skipped.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { useLauncherFixture } from './support/launcher_fixture.ts';

// Mounts a 64 KiB tmpfs over the data folder, puts the seeded settings in and fills the rest,
// then becomes the launcher.
const FILL_AND_START = `set -e
mount -t tmpfs -o size=64k,mode=0700 tmpfs "$1"
cp "$2" "$1/settings.json"
cat /dev/zero > "$1/filler" 2>/dev/null || true
shift 2
exec "$@"`;

const mountable = process.getuid?.() === 0 && spawnSync('unshare', ['-m', '--', 'mount', '-t', 'tmpfs', '-o', 'size=4k', 'tmpfs', tmpdir()]).status === 0;

describe('the launcher with its data folder full', { timeout: 180000, skip: mountable ? false : 'mounting a small tmpfs needs root and mount namespaces' }, () => {
  let dataDir: string;
  let seed: string;
  const seeded = { p4Port: 'ssl:old.example:1666', p4User: 'Old', defaultInstallDir: '/srv/games', theme: 'dark' };

  const fixture = useLauncherFixture({
    tray: false,
    notifications: false,
    keyring: true,
    async prepare({ session }) {
      dataDir = join(session.env.XDG_CONFIG_HOME!, 'TovrenGames');
      await mkdir(dataDir, { recursive: true });
      seed = join(session.root, 'seed-settings.json');
      await writeFile(seed, JSON.stringify(seeded));
    },
    launcher: () => ({ wrapper: ['unshare', '-m', '--', '/bin/sh', '-c', FILL_AND_START, 'sh', dataDir, seed] }),
  });

  // The data folder as the launcher sees it, inside its mount namespace.
  const settingsOnDisk = async () => JSON.parse(await readFile(`/proc/${fixture.launcher.pid}/root${join(dataDir, 'settings.json')}`, 'utf8')) as Record<string, unknown>;

  test('a sign-in whose token cannot be kept says it lasts for this session only', async () => {
    const { page } = fixture.launcher;
    const dialog = page.getByRole('dialog', { name: 'Studio Authentication' });
    await dialog.getByLabel('Email Address').fill('admin@tovren.test');
    await dialog.getByLabel('Password', { exact: true }).fill('admin-password');
    await dialog.locator('button[type=submit]').click();
    const notice = dialog.getByTestId('session-only-notice');
    await notice.waitFor();
    assert.match((await notice.textContent()) ?? '', /^You are signed in for this session only: .*No space left on device.*\.$/);
    await dialog.getByRole('button', { name: 'Continue' }).click();
    await page.getByTestId('account-name').getByText('Studio Admin').waitFor();
  });

  test('a settings save whose write fails keeps the dialog open with the form as typed and says why', async () => {
    const { page } = fixture.launcher;
    await page.getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await dialog.getByRole('tab', { name: 'Source Control' }).click();
    const port = dialog.getByLabel('P4PORT (Server & Port)');
    assert.equal(await port.inputValue(), 'ssl:old.example:1666');
    await port.fill('ssl:perforce.example:1666');
    await dialog.getByRole('button', { name: 'Save Settings' }).click();
    const failure = dialog.getByTestId('settings-save-error');
    await failure.waitFor();
    assert.match((await failure.textContent()) ?? '', /^Settings could not be saved: .*No space left on device.*\.$/);
    assert.equal(await dialog.getByText('Settings Saved!').count(), 0);
    assert.equal(await port.inputValue(), 'ssl:perforce.example:1666');
    assert.equal((await settingsOnDisk()).p4Port, 'ssl:old.example:1666');

    // The shell kept what is on disk: the dialog opened again shows it.
    await dialog.getByRole('button', { name: 'Close' }).last().click();
    await dialog.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Settings' }).click();
    await dialog.getByRole('tab', { name: 'Source Control' }).click();
    assert.equal(await dialog.getByLabel('P4PORT (Server & Port)').inputValue(), 'ssl:old.example:1666');
  });
});
