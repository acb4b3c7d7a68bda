// A developer's road through the real launcher: the owner of a title uploads a small game zip
// through the studio, and the same launcher then installs that very build from the library
// and plays it.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, statSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { buildZip } from './support/zip.ts';
import { vantrelTitle } from './support/vantrel_title.ts';
import { signInThroughDialog } from './support/sign_in.ts';

// The game notes that it ran, and with what, and ends.
const GAME_SCRIPT = `#!/usr/bin/env node
require('node:fs').writeFileSync(__dirname + '/started.json', JSON.stringify({ argv: process.argv.slice(2), cwd: process.cwd() }));
setTimeout(() => process.exit(0), 1000);
`;

describe('uploading a build in the studio and playing it', { timeout: 180000 }, () => {
  let zip: Buffer;
  let folder: string;

  const fixture = useLauncherFixture({
    tray: true,
    notifications: true,
    async prepare({ api, cleanUp }) {
      zip = buildZip([
        { name: 'Vantrel/Vantrel', content: GAME_SCRIPT, mode: 0o755 },
        { name: 'Vantrel/data.pak', content: Buffer.alloc(64 * 1024, 3) },
      ]);
      folder = await mkdtemp(join(tmpdir(), 'studio-upload-'));
      cleanUp('removing the upload folder', () => rm(folder, { recursive: true, force: true }));
      await writeFile(join(folder, 'Vantrel_v1.0.0.zip'), zip);
      // The player owns the title: nothing is published on it yet.
      api.state.apps.push(
        vantrelTitle({
          ownerId: 'user_player',
          submissionStatus: 'approved',
          packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel', channels: {} },
        }),
      );
    },
  });

  test('the uploaded zip is what the library installs and plays', async () => {
    const { session, api, launcher: { page } } = fixture;
    await signInThroughDialog(page, PLAYER.email, PLAYER.password, PLAYER.displayName);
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
