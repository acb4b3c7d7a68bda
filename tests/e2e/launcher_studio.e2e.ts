// A developer's road through the real launcher: the owner of a title uploads a small game zip
// through the studio, and the same launcher then installs that very build from the library
// and plays it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, statSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDesktopSession, type DesktopSession } from './support/desktop_session.ts';
import { startLauncher, type RunningLauncher } from './support/launcher.ts';
import { waitUntil } from './support/page_session.ts';
import { buildZip } from './support/zip.ts';
import { startWebApi, type WebApi } from '../webapi/server.ts';
import { vantrelTitle } from './support/vantrel_title.ts';
import { signInThroughDialog } from './support/sign_in.ts';

// The game notes that it ran, and with what, and ends.
const GAME_SCRIPT = `#!/usr/bin/env node
require('node:fs').writeFileSync(__dirname + '/started.json', JSON.stringify({ argv: process.argv.slice(2), cwd: process.cwd() }));
setTimeout(() => process.exit(0), 1000);
`;

describe('uploading a build in the studio and playing it', { timeout: 180000 }, () => {
  let session: DesktopSession;
  let api: WebApi;
  let launcher: RunningLauncher;
  let zip: Buffer;
  let folder: string;

  before(async () => {
    session = await startDesktopSession({ tray: true, notifications: true });
    api = await startWebApi();
    zip = buildZip([
      { name: 'Vantrel/Vantrel', content: GAME_SCRIPT, mode: 0o755 },
      { name: 'Vantrel/data.pak', content: Buffer.alloc(64 * 1024, 3) },
    ]);
    folder = await mkdtemp(join(tmpdir(), 'studio-upload-'));
    await writeFile(join(folder, 'Vantrel_v1.0.0.zip'), zip);
    // The player owns the title: nothing is published on it yet.
    api.state.apps.push(
      vantrelTitle({
        ownerId: 'user_player',
        submissionStatus: 'approved',
        packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel', channels: {} },
      }),
    );
    launcher = await startLauncher(session);
    await launcher.page.evaluate((base) => localStorage.setItem('tovren_launcher_api_url', base), api.baseUrl);
  });

  after(async () => {
    await launcher?.stop();
    await api?.stop();
    await session?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test('the uploaded zip is what the library installs and plays', async () => {
    const { page } = launcher;
    await signInThroughDialog(page, 'player@tovren.test', 'player-password', 'Pat Player');
    await page.locator('button[data-app-id="vantrel"]').click();

    await page.getByTitle('Open Title Studio').click();
    const studio = page.getByRole('dialog', { name: 'Title Studio Console' });
    await studio.getByRole('button', { name: 'Upload First Release Build (.zip)' }).click();
    const upload = page.getByRole('dialog', { name: 'Upload Packaged Build Archive' });
    await upload.getByLabel('Build Archive File (.zip)').setInputFiles(join(folder, 'Vantrel_v1.0.0.zip'));
    await upload.getByTestId('chosen-archive').getByText('Vantrel_v1.0.0.zip').waitFor();
    assert.equal(await upload.getByLabel('Executable Path inside Zip').inputValue(), 'Vantrel/Vantrel');
    await upload.getByRole('button', { name: 'Upload & Publish Build' }).click();
    await upload.waitFor({ state: 'detached', timeout: 60000 });
    await waitUntil('the title to be saved with its build', () => api.log.some((entry) => entry.method === 'POST' && entry.pathname === '/api/admin/apps' && entry.status === 200), 20000);
    const stored = api.state.apps.find((app) => app.id === 'vantrel') as { packagedConfig: { channels: Record<string, { downloadUrl: string }> } };
    const downloadUrl = stored.packagedConfig.channels.release.downloadUrl;
    assert.deepEqual(Buffer.from(await (await fetch(downloadUrl)).arrayBuffer()), zip);
    await studio.getByRole('button', { name: 'Close studio' }).click();

    await page.getByTestId('title-page').and(page.locator('[data-app-id="vantrel"]')).waitFor();
    await page.getByRole('button', { name: /^Install \(/ }).click();
    await page.getByRole('button', { name: 'PLAY GAME' }).waitFor({ timeout: 60000 });
    assert.ok(api.log.some((entry) => entry.method === 'GET' && downloadUrl.endsWith(entry.pathname)), 'the library downloaded the uploaded archive');
    const gamesDir = join(session.env.XDG_DATA_HOME!, 'TovrenGames', 'Games');
    const installed = JSON.parse(await readFile(join(gamesDir, 'vantrel', 'installed.json'), 'utf8'));
    assert.equal(installed.buildNumber, 1);

    await page.getByRole('button', { name: 'PLAY GAME' }).click();
    const started = join(gamesDir, 'vantrel', 'Vantrel', 'started.json');
    // The game writes the file after creating it: wait for what it wrote, not for the name.
    await waitUntil('the game to start', () => existsSync(started) && statSync(started).size > 0, 20000);
    assert.ok(Array.isArray(JSON.parse(await readFile(started, 'utf8')).argv));
  });
});
