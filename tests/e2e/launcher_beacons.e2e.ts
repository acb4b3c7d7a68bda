// A game flooding the real launcher's game server with match beacons: the player keeps at most
// one live beacon on the web API (each replaced one withdrawn), the page sends a bounded number
// of creations for the burst, and it keeps answering meanwhile. The game's cancel withdraws the
// last one.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { vantrelTitle } from './support/vantrel_title.ts';
import { signInThroughDialog } from './support/sign_in.ts';

const GAME_SERVER = 'http://127.0.0.1:27088';
const BURST = 200;
// The page starts at most one creation per this many milliseconds.
const CREATION_GAP_MS = 2_000;

describe('a burst of match beacons from a game in the real launcher', { timeout: 240000 }, () => {
  const fixture = useLauncherFixture({
    tray: true,
    notifications: true,
    prepare: ({ api }) => void api.state.apps.push(vantrelTitle({ userAccessLevel: 'playtester' })),
  });

  const liveBeacons = () => fixture.api.state.beacons.filter((beacon) => beacon.hostUserId === 'user_player' && beacon.status === 'active');
  const creations = () => fixture.api.log.filter((entry) => entry.method === 'POST' && entry.pathname === '/api/matchmaking/beacons').length;
  const post = (path: string, body?: unknown) =>
    fetch(`${GAME_SERVER}${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });

  test('leaves one live beacon, sends a bounded number of creations, and the page keeps answering', async () => {
    const { api, launcher: { page } } = fixture;
    await signInThroughDialog(page, PLAYER.email, PLAYER.password, PLAYER.displayName);

    // The page's round trips while the game posts.
    const roundTrips: number[] = [];
    let posting = true;
    const probe = (async () => {
      while (posting) {
        const started = Date.now();
        await page.evaluate(() => document.title);
        roundTrips.push(Date.now() - started);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    })();

    const burstStart = Date.now();
    for (let index = 1; index <= BURST; index++) {
      const reply = await post('/api/match-beacon', { appId: 'vantrel', sessionId: 'burst-session', currentPlayers: index, maxPlayers: 1000, mode: 'ranked', region: 'eu', message: 'come' });
      assert.equal(reply.status, 200);
      await reply.arrayBuffer();
    }
    const burstMs = Date.now() - burstStart;
    posting = false;
    await probe;

    // The latest beacon the game posted is the one left live, and only it.
    await waitUntil('the last beacon of the burst to be live', () => liveBeacons().length === 1 && liveBeacons()[0].currentPlayers === BURST, 30000);
    // Settled: nothing more is created afterwards.
    await new Promise((resolve) => setTimeout(resolve, CREATION_GAP_MS * 2));
    assert.equal(liveBeacons().length, 1);
    const sent = creations();
    const bound = Math.ceil(burstMs / CREATION_GAP_MS) + 2;
    assert.ok(sent <= bound, `${sent} creations for a burst of ${burstMs} ms (at most ${bound})`);
    assert.equal(api.state.beacons.filter((beacon) => beacon.hostUserId === 'user_player').length, sent);
    assert.ok(roundTrips.length > 0);
    const slowest = Math.max(...roundTrips);
    assert.ok(slowest < 4000, `the page took ${slowest} ms to answer during the burst`);

    // The game cancels: the live one is withdrawn.
    const cancelled = await post('/api/match-beacon/cancel');
    assert.equal(cancelled.status, 200);
    await waitUntil('the live beacon to be withdrawn', () => liveBeacons().length === 0, 20000);
  });
});
