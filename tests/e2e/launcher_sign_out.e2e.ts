// Signing out of the real launcher while in voice, against the stand-in web API: the leave goes
// out with the account's token before the token goes, the microphone track is stopped, the
// stand-in's room and presence no longer hold the player, and nothing of the player stays in
// the window behind the sign-in dialog.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { storedJson } from './support/page_store.ts';
import { signInThroughDialog } from './support/sign_in.ts';
import { findVoiceEngine } from './support/voice.ts';

const APP = 'standin-quest';
const VOICE = `chan_${APP}_voice`;
const PLAYER = { id: 'user_player', email: 'player@tovren.test', password: 'player-password', displayName: 'Pat Player' };

describe('signing out of the real launcher while in voice', { timeout: 180_000 }, () => {
  // A fake microphone, for tests only. Alone in the room, the window opens no peer connection.
  const fixture = useLauncherFixture({ launcher: { env: { QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream' } } });

  test('voice leaves with the old token, the microphone stops, and the window keeps nothing of the player', async () => {
    const { api, launcher: { page } } = fixture;
    await signInThroughDialog(page, PLAYER.email, PLAYER.password, PLAYER.displayName);

    await page.locator(`button[data-app-id="${APP}"]`).click();
    await page.getByRole('tab', { name: /Chat$/ }).click();
    await page.getByTestId('voice-channel').getByRole('button').click();
    await waitUntil('the voice bar to read connected', async () => (await page.getByTestId('voice-status').textContent()) === 'Voice Connected', 30_000);
    assert.deepEqual([...(api.state.voiceParticipants.get(VOICE) ?? [])], [PLAYER.id]);
    // The token the window signed in with, as its join carried it.
    const token = api.log.find((entry) => entry.pathname === '/api/voice/join')?.authorization;
    assert.match(token ?? '', /^Bearer \S+$/);
    // The microphone track the engine captured, kept aside to be looked at after the sign-out.
    await findVoiceEngine(page);
    assert.equal(
      await page.evaluate(() => {
        const holder = window as unknown as { __voiceEngineUnderTest: { localStream: MediaStream | null }; __microphone?: MediaStreamTrack };
        holder.__microphone = holder.__voiceEngineUnderTest.localStream?.getAudioTracks()[0];
        return holder.__microphone?.readyState ?? 'none';
      }),
      'live',
    );

    const before = api.log.length;
    await page.getByRole('button', { name: 'Account options' }).click();
    await page.getByRole('menuitem', { name: 'Sign Out' }).click();
    await page.getByRole('dialog', { name: 'Studio Authentication' }).waitFor();

    await waitUntil('the leave at the stand-in', () => api.log.slice(before).some((entry) => entry.pathname === '/api/voice/leave'), 10_000);
    const afterSignOut = api.log.slice(before);
    const leave = afterSignOut.find((entry) => entry.pathname === '/api/voice/leave');
    assert.equal(leave?.authorization, token, 'the leave carries the signed-out account\'s token');
    assert.equal(leave?.status, 200);
    assert.deepEqual([...(api.state.voiceParticipants.get(VOICE) ?? [])], []);
    await waitUntil('the offline notice at the stand-in', () => api.state.presence.get(PLAYER.id)?.online === false, 10_000);
    // The leave and the offline notice go out together with the player's token at the click. A
    // poll the window sent before them may still be answered (and logged) after them; once those
    // have settled, nothing carries the token any more: every poller has stopped.
    const withToken = () => api.log.slice(before).filter((entry) => entry.authorization === token);
    const writes = withToken().filter((entry) => entry.method !== 'GET').map((entry) => entry.pathname);
    const isEnding = (path: string) => path === '/api/presence/offline' || path === '/api/voice/leave';
    assert.deepEqual(writes.filter(isEnding).sort(), ['/api/presence/offline', '/api/voice/leave']);
    // Until the menu's click lands (seconds on a busy machine) the heartbeats keep their pace;
    // after the first of the two, a heartbeat already on its way is the most a poller may bring.
    const isHeartbeat = (path: string) => path === '/api/presence/heartbeat' || path === '/api/voice/heartbeat';
    const others = writes.filter((path) => !isEnding(path));
    assert.ok(others.every(isHeartbeat), others.join());
    const inFlight = writes.slice(writes.findIndex(isEnding)).filter((path) => !isEnding(path));
    assert.equal(new Set(inFlight).size, inFlight.length, inFlight.join());
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const settled = withToken().length;
    // Longer than the chat's channel poll, the slowest of the polls this window was running.
    await new Promise((resolve) => setTimeout(resolve, 6500));
    assert.deepEqual(withToken().slice(settled).map((entry) => entry.pathname), []);

    assert.equal(await page.evaluate(() => (window as unknown as { __microphone?: MediaStreamTrack }).__microphone?.readyState), 'ended');
    await page.getByTestId('voice-widget').waitFor({ state: 'detached' });
    await page.getByTestId('loading').waitFor({ state: 'detached', timeout: 15_000 });
    // The title's public member list may name the player; nothing that was the player's may stay.
    const sidebar = await page.getByTestId('sidebar').innerText();
    assert.ok(!sidebar.includes(PLAYER.displayName), sidebar);
    assert.ok(sidebar.includes('Sign In to Cloud'), sidebar);
    const room = await page.getByTestId('voice-channel').innerText();
    assert.ok(!room.includes(PLAYER.displayName), room);
    assert.equal(await page.getByTestId('account-name').count(), 0);
    assert.equal(await page.evaluate(() => localStorage.getItem('tovren_launcher_user')), null);
    assert.equal(await storedJson(page, 'tovren_launcher_user'), null);
  });
});
