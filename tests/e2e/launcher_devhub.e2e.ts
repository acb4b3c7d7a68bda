// The developer hub in the real launcher against a stand-in `p4` first on PATH: the connection
// test and the workspace list at opening, choosing a workspace (saved in apps_state.json, its
// changelists listed with task links), and a sync whose output lines reach the hub's console.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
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

describe('the developer hub in the real launcher', { timeout: 180000 }, () => {
  let bin: string;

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
      bin = join(session.root, 'bin');
      await mkdir(bin, { recursive: true });
      await writeFile(join(bin, 'p4'), FAKE_P4);
      await chmod(join(bin, 'p4'), 0o755);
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
});
