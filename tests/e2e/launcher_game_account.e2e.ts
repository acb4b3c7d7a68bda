// A game plays as the account that started it, through the real launcher: Pat starts a game that
// reads its player, reports its session and sends feedback every moment; Pat signs out (the
// launcher first asks, and Pat goes on anyway) and Dana signs in. From the sign-out on, the game
// is refused everything, never reads Dana, and nothing of it reaches the stand-in web API as
// Dana: no feedback, no session in her presence.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { buildZip } from './support/zip.ts';
import { vantrelTitle } from './support/vantrel_title.ts';
import { signInThroughDialog } from './support/sign_in.ts';

const DANA = { id: 'user_dana', email: 'dana@tovren.test', password: 'dana-password', displayName: 'Dana Developer' };
const SIGNED_OUT = '{"error":"The player who started this game has signed out"}';

// Round after round until told to stop: the player, the session, a feedback item, each answer
// written down as one JSON line. It sends the key the launcher gave it, as a game should.
const GAME_SCRIPT = `#!/usr/bin/env node
const fs = require('node:fs');
const port = process.env.TOVREN_LAUNCHER_PORT;
const key = process.env.TOVREN_LAUNCHER_GAME_KEY;
const log = __dirname + '/calls.log';
const call = async (round, method, path, body) => {
  const headers = { Authorization: 'Bearer ' + key };
  if (body) headers['Content-Type'] = 'application/json';
  try {
    const reply = await fetch('http://127.0.0.1:' + port + path, { method, headers, body: body && JSON.stringify(body) });
    fs.appendFileSync(log, JSON.stringify({ round, path, status: reply.status, body: await reply.text() }) + '\\n');
  } catch (error) {
    fs.appendFileSync(log, JSON.stringify({ round, path, status: 0, body: String(error) }) + '\\n');
  }
};
(async () => {
  for (let round = 0; round < 400 && !fs.existsSync(__dirname + '/stop'); ++round) {
    await call(round, 'GET', '/api/profile');
    await call(round, 'POST', '/api/session', { appId: 'vantrel', sessionId: 'pat-match', maxPlayers: 4, currentPlayers: 2 });
    await call(round, 'POST', '/api/feedback', { appId: 'vantrel', category: 'bug', title: 'From the game', content: 'round ' + round });
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
})();
`;

interface GameCall {
  round: number;
  path: string;
  status: number;
  body: string;
}

describe('a game left running after a sign-out', { timeout: 240_000 }, () => {
  const fixture = useLauncherFixture({
    prepare({ api }) {
      api.state.addUser({ ...DANA, globalRole: 'playtester', tovrenBucks: 70 });
      const zip = buildZip([{ name: 'Vantrel/Vantrel', content: GAME_SCRIPT, mode: 0o755 }]);
      const url = api.addFile('/files/Vantrel_v0.0.62.zip', zip, 'application/zip');
      api.state.apps.push(
        vantrelTitle({
          userAccessLevel: 'playtester',
          packagedConfig: {
            enabled: true,
            executableRelativePath: 'Vantrel/Vantrel',
            channels: { playtest: { version: '0.0.62', buildNumber: 62, downloadUrl: url, sizeBytes: zip.length, releaseNotes: '', updatedAt: '2026-09-17T23:46:33Z' } },
          },
        }),
      );
    },
  });

  test('plays as Pat, then as nobody: it never reads Dana and nothing of it reaches the service as Dana', async () => {
    const { session, api, launcher: { page } } = fixture;
    await signInThroughDialog(page, PLAYER.email, PLAYER.password, PLAYER.displayName);
    await page.locator('button[data-app-id="vantrel"]').click();
    await page.getByRole('button', { name: /^Install \(/ }).click();
    await page.getByRole('button', { name: 'PLAY GAME' }).waitFor({ timeout: 60_000 });
    await page.getByRole('button', { name: 'PLAY GAME' }).click();
    await page.getByTestId('game-running').waitFor({ timeout: 10_000 });

    const folder = join(session.env.XDG_DATA_HOME!, 'TovrenGames', 'Games', 'vantrel', 'Vantrel');
    const calls = async (): Promise<GameCall[]> => {
      const text = existsSync(join(folder, 'calls.log')) ? await readFile(join(folder, 'calls.log'), 'utf8') : '';
      return text.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line) as GameCall);
    };
    try {
      // Only Pat has signed in so far.
      const patToken = api.log.find((entry) => entry.pathname === '/api/presence/heartbeat')?.authorization;
      assert.match(patToken ?? '', /^Bearer \S+$/);
      // While Pat is signed in, the game is Pat's: its player, its presence and its feedback.
      await waitUntil('the game\'s feedback filed as Pat', () => api.state.feedback.some((item) => item.userId === 'user_player' && item.title === 'From the game'), 30_000);
      await waitUntil('the match in Pat\'s presence', () => JSON.stringify(api.state.presence.get('user_player')?.activity ?? null).includes('Playing Vantrel (2/4)'), 30_000);
      const profiles = (await calls()).filter((call) => call.path === '/api/profile');
      assert.equal(profiles[0]?.status, 200);
      assert.equal(JSON.parse(profiles[0]!.body).userId, 'user_player');

      await page.getByRole('button', { name: 'Account options' }).click();
      await page.getByRole('menuitem', { name: 'Sign Out' }).click();
      const prompt = page.getByRole('dialog', { name: 'A game is still running' });
      assert.match(await prompt.innerText(), /Vantrel is still running\./);
      await prompt.getByRole('button', { name: 'Sign Out Anyway' }).click();
      await page.getByRole('dialog', { name: 'Studio Authentication' }).waitFor();
      const signedOutAt = api.log.length;
      const roundsBefore = (await calls()).length;

      await signInThroughDialog(page, DANA.email, DANA.password, DANA.displayName);
      await waitUntil('Dana\'s first heartbeat', () => api.state.presence.get(DANA.id)?.online === true, 20_000);
      const danaSignedInAt = (await calls()).length;
      // Three whole rounds of the game while Dana is signed in.
      await waitUntil('three rounds of the game under Dana', async () => (await calls()).length >= danaSignedInAt + 9, 30_000);

      const after = (await calls()).slice(roundsBefore);
      // A round under way at the click may still have been answered as Pat's; every one after
      // Dana signed in is refused.
      const underDana = (await calls()).slice(danaSignedInAt);
      assert.ok(underDana.length >= 9);
      for (const call of underDana) assert.deepEqual({ status: call.status, body: call.body }, { status: 401, body: SIGNED_OUT }, call.path);
      for (const call of after) assert.ok(!call.body.includes(DANA.id) && !call.body.includes(DANA.displayName), `the game read Dana: ${call.body}`);

      const sinceSignOut = api.log.slice(signedOutAt);
      assert.deepEqual(sinceSignOut.filter((entry) => entry.pathname === '/api/feedback').map((entry) => entry.authorization), []);
      assert.deepEqual(api.state.feedback.filter((item) => item.userId === DANA.id), []);
      const danaHeartbeats = sinceSignOut.filter((entry) => entry.pathname === '/api/presence/heartbeat' && entry.authorization !== null && entry.authorization !== patToken);
      assert.ok(danaHeartbeats.length > 0);
      for (const entry of danaHeartbeats) {
        const activity = JSON.stringify((entry.body as { activity?: unknown }).activity ?? null);
        assert.ok(!activity.includes('Vantrel') && !activity.includes('pat-match'), `Dana's presence: ${activity}`);
      }
      assert.equal(JSON.stringify(api.state.presence.get(DANA.id)?.activity ?? null), 'null');
    } finally {
      // The game runs in a process group of its own; it must not outlive the test.
      await writeFile(join(folder, 'stop'), '');
    }
    await waitUntil('the game to exit', async () => (await page.getByTestId('library-running').count()) === 0, 20_000);
  });
});
