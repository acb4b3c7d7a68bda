// The player's main road through the real launcher: sign in against the stand-in web API,
// install a title from a zip it serves (with its checksum) while the progress shows, then
// "PLAY GAME" starts the game, which reports its session to the loopback game server, and the
// next heartbeat carries "Playing Vantrel (1/8)". While it runs, its button and library entry
// say so, the header's buttons stay where they were, and a second click starts no second copy
// and only then says why. When the game exits the activity clears and PLAY GAME is back.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { existsSync, statSync } from 'node:fs';
import { PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { buildZip } from './support/zip.ts';
import { vantrelTitle } from './support/vantrel_title.ts';
import { signInThroughDialog } from './support/sign_in.ts';

// A small game: it tells the launcher's game server about its match, notes what it was
// started with, and ends a few seconds later.
const GAME_SCRIPT = `#!/usr/bin/env node
const fs = require('node:fs');
const port = process.env.TOVREN_LAUNCHER_PORT;
fs.appendFileSync(__dirname + '/starts.log', 'start\\n');
fs.writeFileSync(__dirname + '/started.json', JSON.stringify({ argv: process.argv.slice(2), port, cwd: process.cwd() }));
// Like a real game, it reports its match once it is up, not in the instant it was started.
setTimeout(() => fetch('http://127.0.0.1:' + port + '/api/session', {
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify({ appId: 'vantrel', sessionId: 'e2e-match', maxPlayers: 8, status: 'in_lobby' }),
}).then((reply) => fs.writeFileSync(__dirname + '/session-reply.txt', String(reply.status)), (error) => fs.writeFileSync(__dirname + '/session-reply.txt', String(error))), 1500);
setTimeout(() => process.exit(0), 5500);
`;

describe('installing and playing a title in the real launcher', { timeout: 180000 }, () => {
  // The web API client reads its address from local storage at every call: the sign-in below
  // and everything after it reach the stand-in.
  const fixture = useLauncherFixture({
    tray: true,
    notifications: true,
    prepare({ api }) {
      const zip = buildZip([
        { name: 'Vantrel/Vantrel', content: GAME_SCRIPT, mode: 0o755 },
        { name: 'Vantrel/data.pak', content: Buffer.alloc(256 * 1024, 7) },
      ]);
      const url = api.addFile('/files/Vantrel_v0.0.62.zip', zip, 'application/zip');
      api.state.apps.push(
        vantrelTitle({
          userAccessLevel: 'playtester',
          packagedConfig: {
            enabled: true,
            executableRelativePath: 'Vantrel/Vantrel',
            defaultArgs: ['--windowed'],
            channels: {
              playtest: {
                version: '0.0.62',
                buildNumber: 62,
                downloadUrl: url,
                sizeBytes: zip.length,
                releaseNotes: 'First playtest.',
                updatedAt: '2026-09-17T23:46:33Z',
                sha256: createHash('sha256').update(zip).digest('hex'),
              },
            },
          },
        }),
      );
      // Held back a little, so the progress card is on screen while the download runs.
      api.script('GET', '/files/Vantrel_v0.0.62.zip', { status: 200, body: zip, headers: { 'Content-Type': 'application/zip' }, delayMs: 1500 });
    },
  });

  test('sign in, install with progress, play, and the heartbeat names the match', async () => {
    const { session, api, launcher: { page } } = fixture;
    await signInThroughDialog(page, PLAYER.email, PLAYER.password, PLAYER.displayName);

    await page.locator('button[data-app-id="vantrel"]').click();
    await page.getByTestId('title-page').and(page.locator('[data-app-id="vantrel"]')).waitFor();

    // Every progress text the view shows, from the first frame on.
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { __progress: string[] }).__progress = seen;
      new MutationObserver(() => {
        const card = document.querySelector('[data-testid=download-progress]');
        if (card?.textContent && seen.at(-1) !== card.textContent) seen.push(card.textContent);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await page.getByRole('button', { name: /^Install \(\d+\.\d KB\)$/ }).click();
    await page.getByTestId('download-progress').waitFor();
    await page.getByRole('button', { name: 'PLAY GAME' }).waitFor({ timeout: 60000 });
    const progress = await page.evaluate(() => (window as unknown as { __progress: string[] }).__progress);
    assert.ok(progress.some((text) => text.startsWith('Downloading...')), progress.join(' | '));
    assert.equal(await page.getByTestId('launch-error').count(), 0);

    const gamesDir = join(session.env.XDG_DATA_HOME!, 'TovrenGames', 'Games');
    const installed = JSON.parse(await readFile(join(gamesDir, 'vantrel', 'installed.json'), 'utf8'));
    assert.equal(installed.buildNumber, 62);
    assert.ok(((await stat(join(gamesDir, 'vantrel', 'Vantrel', 'Vantrel'))).mode & 0o111) !== 0, 'the game keeps its execute bit');
    // The page stores the title's state through a command of its own once it shows the install.
    const statesFile = join(session.env.XDG_CONFIG_HOME!, 'TovrenGames', 'apps_state.json');
    const storedBuild = async () => (existsSync(statesFile) ? JSON.parse(await readFile(statesFile, 'utf8')).vantrel?.installedBuildNumber : undefined);
    await waitUntil('the title state stored with build 62', async () => (await storedBuild()) === 62, 10_000);
    const download = api.log.find((entry) => entry.pathname === '/files/Vantrel_v0.0.62.zip');
    assert.equal(download?.authorization, null, 'the package download carries no bearer token');

    const banner = page.getByTestId('title-header-banner');
    const buttonBoxes = () => Promise.all([/^Follow(ing)?$/, /^Feedback$/].map((name) => banner.getByRole('button', { name }).boundingBox()));
    const before = await buttonBoxes();
    await page.getByRole('button', { name: 'PLAY GAME' }).click();
    // While the game runs: the button and the library entry say so, the header keeps its layout,
    // and nothing speaks of a second copy before one was asked for.
    const running = page.getByTestId('game-running');
    await running.waitFor({ timeout: 10000 });
    assert.equal((await running.textContent())?.trim(), 'RUNNING');
    assert.deepEqual(await buttonBoxes(), before, 'the header\'s buttons stay where they were');
    assert.equal(await page.locator('button[data-app-id="vantrel"]').getByTestId('library-running').count(), 1);
    // PLAY again: refused, and now the header says why, still without moving its buttons.
    await running.getByRole('button', { name: 'RUNNING' }).click({ force: true });
    assert.equal(await running.getByRole('status').textContent(), 'Vantrel is already running. Close the game to start it again.');
    assert.deepEqual(await buttonBoxes(), before, 'the notice pushes no button aside');
    // Every heartbeat is in the log, so one that came and went while the game ran is seen too.
    const heartbeatTexts = () =>
      api.log
        .filter((entry) => entry.pathname === '/api/presence/heartbeat')
        .map((entry) => ((entry.body as { activity?: { text?: string } | null }).activity ?? null)?.text ?? null);
    await waitUntil('the match in the heartbeat', () => heartbeatTexts().includes('Playing Vantrel (1/8)'), 20000);
    const started = JSON.parse(await readFile(join(gamesDir, 'vantrel', 'Vantrel', 'started.json'), 'utf8'));
    assert.equal(started.port, '27088');
    assert.ok(started.argv.includes('--windowed'), started.argv.join(' '));
    // The game writes the server's answer after it has read it, which can be after the heartbeat;
    // the file exists a moment before its text is in it.
    const sessionReply = join(gamesDir, 'vantrel', 'Vantrel', 'session-reply.txt');
    await waitUntil('the game to record the server reply', () => existsSync(sessionReply) && statSync(sessionReply).size > 0, 20000);
    assert.equal(await readFile(sessionReply, 'utf8'), '200');

    await waitUntil('the activity to clear after the game exits', () => api.state.presence.get('user_player')?.activity === null, 20000);
    await page.getByRole('button', { name: 'PLAY GAME' }).waitFor({ timeout: 10000 });
    assert.equal(await page.getByTestId('library-running').count(), 0);
    assert.equal(await readFile(join(gamesDir, 'vantrel', 'Vantrel', 'starts.log'), 'utf8'), 'start\n', 'one copy started');
  });
});
