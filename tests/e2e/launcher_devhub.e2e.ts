// The developer hub in the real launcher against a stand-in `p4` first on PATH: the connection
// test and the workspace list at opening, choosing a workspace (saved in apps_state.json, its
// changelists listed with task links), and a sync whose output lines reach the hub's console.
// A Godot title's hub lists the editors a Linux user has: Debian's `godot3` on PATH and a
// download in ~/Applications, each labelled with its version, and an editor saved in Settings
// as soon as it is saved.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { ADMIN, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { vantrelTitle } from './support/vantrel_title.ts';

// Answers by sub-command and notes every call, one line of arguments each.
const FAKE_P4 = `#!/bin/sh
here=$(dirname "$0")
echo "$*" >> "$here/calls.log"
while [ $# -gt 0 ]; do
  case "$1" in
    -v|-p|-u|-c) shift 2 ;;
    -ztag) shift ;;
    *) break ;;
  esac
done
case "$1" in
  -V) echo "Rev. P4/LINUX26X86_64/2024.1/2590000 (2024/05/01)" ;;
  info) echo "Server version: P4D/LINUX26X86_64/2024.1/2590000 (2024/05/01)" ;;
  login) echo "User admin ticket expires in 11 hours 59 minutes." ;;
  clients) printf '... client vantrel-ws\\n... Owner admin\\n... Host studio\\n... Root /srv/ws/vantrel\\n... Description Vantrel work\\n\\n' ;;
  changes) printf 'Change 42 on 2026/12/01 by admin@vantrel-ws\\n\\n\\tFixes [VAN-12] door clipping\\n\\n' ;;
  sync)
    echo "//depot/vantrel/a.txt#3 - updating /srv/ws/vantrel/a.txt"
    echo "//depot/vantrel/b.txt#1 - added as /srv/ws/vantrel/b.txt"
    ;;
esac
exit 0
`;

// Debian's Godot 3 answers its version with exit status 255.
const FAKE_GODOT3 = `#!/bin/sh
[ "$1 $2" = "--headless --version" ] || exit 3
echo 3.2.3.stable.custom_build
exit 255
`;

describe('the developer hub in the real launcher', { timeout: 180000 }, () => {
  let bin: string;
  let download: string;

  const fixture = useLauncherFixture({
    tray: true,
    notifications: true,
    async prepare({ session, api }) {
      api.state.apps.push(
        vantrelTitle({
          userAccessLevel: 'admin',
          developmentConfig: { enabled: true, engine: 'custom', engineVersion: '', sourceControl: 'perforce', depotPath: '//depot/vantrel/...' },
        }),
      );
      api.state.apps.push(
        vantrelTitle({
          id: 'ember-rift',
          name: 'Ember Rift',
          userAccessLevel: 'admin',
          developmentConfig: { enabled: true, engine: 'godot', engineVersion: '', sourceControl: 'kvsc' },
        }),
      );
      bin = join(session.root, 'bin');
      await mkdir(bin, { recursive: true });
      await writeFile(join(bin, 'p4'), FAKE_P4);
      await chmod(join(bin, 'p4'), 0o755);
      await writeFile(join(bin, 'godot3'), FAKE_GODOT3);
      await writeFile(join(bin, 'godot3-server'), FAKE_GODOT3);
      await chmod(join(bin, 'godot3'), 0o755);
      await chmod(join(bin, 'godot3-server'), 0o755);
      download = join(session.env.HOME!, 'Applications', 'Godot_v4.3-stable_linux.x86_64');
      await mkdir(dirname(download), { recursive: true });
      await writeFile(download, '#!/bin/sh\nexit 1\n');
      await chmod(download, 0o755);
    },
    launcher: () => ({ env: { PATH: `${bin}:${process.env.PATH}` } }),
    signIn: ADMIN,
  });

  test('lists the workspace, saves the choice, shows its changelists and syncs with a console', async () => {
    const { session, launcher: { page } } = fixture;
    await page.locator('button[data-app-id="vantrel"]').click();
    await page.getByRole('button', { name: 'Dev Studio' }).click();
    const hub = page.getByTestId('developer-hub');
    await hub.waitFor();

    // Nothing chosen yet, so the configure block is open; the opening test found a session.
    const workspace = hub.getByLabel('Local Perforce Workspace');
    await workspace.locator('option[value="vantrel-ws"]').waitFor({ state: 'attached' });
    assert.equal(await hub.getByRole('button', { name: 'Login to P4' }).count(), 0);
    await workspace.selectOption('vantrel-ws');

    await hub.getByText('CL 42').waitFor();
    await hub.getByRole('button', { name: '[VAN-12]' }).waitFor();
    const statesFile = join(session.env.XDG_CONFIG_HOME!, 'TovrenGames', 'apps_state.json');
    await waitUntil('the choice on disk', async () => {
      try {
        return JSON.parse(await readFile(statesFile, 'utf8')).vantrel?.selectedWorkspace === 'vantrel-ws';
      } catch {
        return false;
      }
    });

    await hub.getByRole('button', { name: 'Sync Only' }).click();
    await hub.getByText('//depot/vantrel/b.txt#1 - added as /srv/ws/vantrel/b.txt').waitFor();
    await hub.getByText('Sync complete! Workspace is up to date.').waitFor();
    await hub.getByText('Sync Console (2 files processed)').waitFor();

    const calls = (await readFile(join(bin, 'calls.log'), 'utf8')).split('\n');
    assert.ok(calls.some((line) => /-c vantrel-ws .*changes -m 10 -l/.test(line)), calls.join('\n'));
    assert.ok(calls.some((line) => /-c vantrel-ws sync \/\/depot\/vantrel\/\.\.\.$/.test(line)), calls.join('\n'));
  });

  test('a Godot title lists godot3 from PATH, a download in ~/Applications and a saved editor by their versions', async () => {
    const { launcher: { page } } = fixture;
    await page.locator('button[data-app-id="ember-rift"]').click();
    const hub = page.getByTestId('developer-hub');
    await hub.waitFor();
    // The label also holds the re-scan button, so the choice list is found inside it.
    const editors = hub.locator('label', { hasText: 'Target Godot Engine Editor' }).locator('select');
    if ((await editors.count()) === 0) await hub.getByRole('button', { name: /Configure/ }).click();
    await editors.locator('option', { hasText: 'godot3' }).waitFor({ state: 'attached' });
    assert.deepEqual(await editors.locator('option').allTextContents(), [
      `Godot 4.3 (${download})`,
      'Godot 3.2.3.stable.custom_build (godot3)',
    ]);

    // An editor saved in Settings is in the list at once, with no re-scan.
    const configured = join(fixture.session.root, 'engines', 'my-editor');
    await mkdir(dirname(configured), { recursive: true });
    await writeFile(configured, '#!/bin/sh\necho 4.2.2.stable.official\n');
    await chmod(configured, 0o755);
    await page.getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await dialog.getByRole('tab', { name: 'Engines & Storage' }).click();
    await dialog.getByLabel('Godot Editor Executable Path').fill(configured);
    await dialog.getByRole('button', { name: 'Save Settings' }).click();
    await dialog.waitFor({ state: 'detached' });
    await editors.locator('option', { hasText: 'my-editor' }).waitFor({ state: 'attached' });
    assert.equal(await editors.locator('option').first().textContent(), `Godot 4.2.2.stable.official (${configured})`);
  });
});
