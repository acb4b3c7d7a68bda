// The real launcher started while the web API is down, for a player who signed in and installed
// a title before: the account stays signed in, a notice says the service cannot be reached, and
// the installed game plays. Between the launcher and the stand-in web API sits a proxy that cuts
// connections, answers with a gateway's error page without CORS headers, or never answers. The
// token survives the restart in a keyring on the session's private bus, as on a desktop.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { PLAYER, pointPageAt, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { signInThroughDialog } from './support/sign_in.ts';
import { vantrelTitle } from './support/vantrel_title.ts';
import { buildZip } from './support/zip.ts';
import { startFaultProxy, type FaultMode, type FaultProxy } from '../webapi/fault_proxy.ts';


// Notes each start and each end, and ends soon after it started.
const GAME_SCRIPT = `#!/usr/bin/env node
const fs = require('node:fs');
fs.appendFileSync(__dirname + '/starts.log', 'start\\n');
setTimeout(() => {
  fs.appendFileSync(__dirname + '/starts.log', 'end\\n');
  process.exit(0);
}, 1500);
`;

describe('the real launcher with the web API down at start', { timeout: 300_000 }, () => {
  let proxy: FaultProxy;
  let startsLog: string;

  // The tests start the launcher themselves, once the proxy is set for what they meet.
  const fixture = useLauncherFixture({
    tray: true,
    notifications: true,
    keyring: true,
    async prepare({ session, api, cleanUp }) {
      proxy = await startFaultProxy(api.origin);
      cleanUp('stopping the fault proxy', () => proxy.stop());
      const zip = buildZip([{ name: 'Vantrel/Vantrel', content: GAME_SCRIPT, mode: 0o755 }]);
      const url = api.addFile('/files/Vantrel_v0.0.62.zip', zip, 'application/zip');
      const channel = { version: '0.0.62', buildNumber: 62, downloadUrl: url, sizeBytes: zip.length, releaseNotes: '', updatedAt: '2026-09-17T23:46:33Z', sha256: createHash('sha256').update(zip).digest('hex') };
      api.state.apps.push(vantrelTitle({ userAccessLevel: 'playtester', packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel', channels: { playtest: channel } } }));
      startsLog = join(session.env.XDG_DATA_HOME!, 'TovrenGames', 'Games', 'vantrel', 'Vantrel', 'starts.log');
    },
    launcher: false,
  });

  const lines = async (word: string) => (existsSync(startsLog) ? (await readFile(startsLog, 'utf8')).split('\n').filter((line) => line === word).length : 0);

  async function play(page: Page): Promise<void> {
    const before = await lines('start');
    await page.locator('button[data-app-id="vantrel"]').click();
    await page.getByRole('button', { name: 'PLAY GAME' }).click({ timeout: 20_000 });
    await waitUntil('the game to start', async () => (await lines('start')) === before + 1, 20_000);
    // It ends by itself; PLAY is offered again.
    await waitUntil('the game to end', async () => (await lines('end')) === before + 1, 20_000);
    await page.getByRole('button', { name: 'PLAY GAME' }).waitFor({ timeout: 20_000 });
  }

  async function restartWith(fault: FaultMode): Promise<Page> {
    await fixture.launcher?.stop();
    proxy.setMode(fault);
    return (await fixture.startLauncher()).page;
  }

  test('signed in and installed while the service answers', async () => {
    const { page } = await fixture.startLauncher();
    await pointPageAt(page, proxy.baseUrl);
    await signInThroughDialog(page, PLAYER.email, PLAYER.password, PLAYER.displayName);
    await page.locator('button[data-app-id="vantrel"]').click();
    await page.getByRole('button', { name: /^Install \(/ }).click();
    await page.getByRole('button', { name: 'PLAY GAME' }).waitFor({ timeout: 60_000 });
    await play(page);
  });

  for (const [fault, cause] of [
    ['reset', 'The web service cannot be reached.'],
    ['error-page', 'The web service cannot be reached.'],
  ] as const) {
    test(`started with every connection meeting "${fault}": still signed in, told so, and the game plays`, async () => {
      const page = await restartWith(fault);
      const notice = page.getByTestId('service-notice');
      await notice.getByText(`${cause} You are still signed in: your library and installed games keep working.`).waitFor({ timeout: 20_000 });
      assert.equal(await page.getByTestId('account-name').textContent(), 'Pat Player');
      assert.equal(await page.getByRole('dialog', { name: 'Studio Authentication' }).count(), 0);
      assert.ok(proxy.log.some(([mode, , path]) => mode === fault && path === '/api/auth/me'), 'the account check met the fault');
      await play(page);
    });
  }

  test('started with a service that never answers: the check ends at its deadline, the game plays, and Retry brings the service back', async () => {
    const page = await restartWith('stall');
    await page.getByTestId('service-notice').getByText(/^The web service did not answer within 30 seconds\./).waitFor({ timeout: 60_000 });
    assert.equal(await page.getByTestId('account-name').textContent(), 'Pat Player');
    await play(page);

    proxy.setMode('pass');
    // The first request that succeeds ends the notice by itself; Retry, while it is still there,
    // asks at once.
    await page.getByTestId('service-notice').getByRole('button', { name: 'Retry' }).click({ timeout: 5_000 }).catch(() => undefined);
    await page.getByTestId('service-notice').waitFor({ state: 'detached', timeout: 20_000 });
    assert.equal(await page.getByTestId('account-name').textContent(), 'Pat Player');
    assert.equal(await page.getByRole('dialog', { name: 'Studio Authentication' }).count(), 0);
  });
});
