// A voice call between two pages of the built page in Debian's Chromium, each in its own
// browser context with a fake microphone, through the stand-in web API on loopback: both reach
// "connected" and hear each other, the mesh is signalled the way the engine promises, mute
// tells the room at once, and a leave is seen by the other side at its next heartbeat.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';
import { audioBytes, CALL_FLAGS, findVoiceEngine, joinVoice, loopbackOnlySkipReason, remoteAudio, requestsBy, signalsOf, voiceState } from './support/voice.ts';
import { STANDIN_ICE_SERVERS } from '../webapi/routes_voice.ts';

// Ids compare as text: the administrator's is the lower, so that side offers.
const LOW = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };
const HIGH = { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };
const CHANNEL = { id: 'chan_standin-quest_voice', name: 'Voice' };

const skip = loopbackOnlySkipReason();
const fixture = usePageFixture({ chromiumArgs: CALL_FLAGS });

describe('a voice call between two pages', { skip, timeout: 120_000 }, () => {
  let low: PageSession;
  let high: PageSession;

  const signedIn = (user: typeof LOW) => ({
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(user.email),
    tovren_launcher_user: JSON.stringify(user),
  });

  async function open(user: typeof LOW): Promise<PageSession> {
    const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, signedIn(user));
    await session.page.getByTestId('account-name').waitFor();
    await findVoiceEngine(session.page);
    return session;
  }

  const status = (page: Page) => page.getByTestId('voice-status').textContent();

  before(async () => {
    low = await open(LOW);
    high = await open(HIGH);
  });

  after(async () => {
    await low?.close();
    await high?.close();
  });

  test('both sides connect, hear each other, and signal join, offer, answer and candidates in that order', async () => {
    // The lower id is in the room first, so the newcomer's "join" asks it to offer.
    await joinVoice(low.page, CHANNEL, LOW);
    await joinVoice(high.page, CHANNEL, HIGH);

    for (const [session, peer] of [[low, HIGH.id], [high, LOW.id]] as const) {
      await waitUntil('a connected mesh connection', async () => (await voiceState(session.page)).connections[peer] === 'connected', 30_000);
      await waitUntil('the connected bar', async () => (await status(session.page)) === 'Voice Connected');
      assert.equal((await voiceState(session.page)).state, 'connected');
    }

    for (const [session, peer] of [[low, HIGH.id], [high, LOW.id]] as const) {
      await waitUntil('audio arriving', async () => (await audioBytes(session.page, peer)).received > 0, 15_000);
      const first = await audioBytes(session.page, peer);
      await waitUntil('audio still arriving', async () => (await audioBytes(session.page, peer)).received > first.received, 15_000);
      const voice = await remoteAudio(session.page, peer);
      assert.equal(voice?.liveTracks, 1, 'the hidden player holds the peer\'s live track');
      assert.equal(voice?.muted, false);
    }

    const signals = signalsOf(fixture.api);
    const firstOf = (type: string) => signals.findIndex((s) => s.type === type);
    assert.deepEqual(signals[firstOf('join')], { from: HIGH.id, to: LOW.id, type: 'join' });
    assert.deepEqual(signals.filter((s) => s.type === 'offer'), [{ from: LOW.id, to: HIGH.id, type: 'offer' }]);
    assert.deepEqual(signals.filter((s) => s.type === 'answer'), [{ from: HIGH.id, to: LOW.id, type: 'answer' }]);
    assert.ok(firstOf('join') < firstOf('offer') && firstOf('offer') < firstOf('answer'), JSON.stringify(signals));
    for (const [from, to] of [[LOW.id, HIGH.id], [HIGH.id, LOW.id]]) {
      assert.ok(signals.some((s) => s.type === 'ice-candidate' && s.from === from && s.to === to), `candidates from ${from}`);
    }

    // No public STUN host: every connection used the stand-in's loopback servers.
    for (const session of [low, high]) {
      const servers = await session.page.evaluate(() =>
        [...((window as unknown as { __voiceEngineUnderTest: { p2pPeerConnections: Map<string, RTCPeerConnection> } }).__voiceEngineUnderTest.p2pPeerConnections.values())].map((c) =>
          (c.getConfiguration().iceServers ?? []).flatMap((server) => server.urls),
        ),
      );
      assert.deepEqual(servers, [STANDIN_ICE_SERVERS.map((server) => server.urls)]);
    }
  });

  test('mute sends a heartbeat with "isMuted":true at once, from the click itself', async () => {
    const sentDuringClick = await high.page.evaluate(() => {
      const bodies: string[] = [];
      const original = window.fetch;
      let clicking = false;
      window.fetch = (input, init) => {
        if (clicking && String(input).endsWith('/voice/heartbeat')) bodies.push(String(init?.body));
        return original(input, init);
      };
      clicking = true;
      (document.querySelector('[title="Mute Microphone"]') as HTMLButtonElement).click();
      clicking = false;
      window.fetch = original;
      return bodies;
    });
    assert.equal(sentDuringClick.length, 1);
    // The speaking flag is whatever the last voice activity tick measured of the fake tone.
    const { isSpeaking, ...flags } = JSON.parse(sentDuringClick[0]);
    assert.deepEqual(flags, { channelId: CHANNEL.id, isMuted: true, isDeafened: false });
    assert.equal(typeof isSpeaking, 'boolean');
    await waitUntil('the muted heartbeat at the stand-in', () => requestsBy(fixture.api, HIGH.id, '/api/voice/heartbeat').some((e) => (e.body as { isMuted?: boolean }).isMuted === true));
    await high.page.getByTitle('Unmute Microphone').waitFor();
    // The other side reads the flag from its next heartbeat.
    await waitUntil('the room showing the mute', async () =>
      low.page.evaluate((id) => (window as unknown as { __voiceEngineUnderTest: { getParticipants(): { userId: string; isMuted?: boolean }[] } }).__voiceEngineUnderTest.getParticipants().some((p) => p.userId === id && p.isMuted === true), HIGH.id),
    );
  });

  test('a leave is seen by the other side at its first heartbeat after it', async () => {
    await high.page.getByTitle('Disconnect from voice').click();
    await waitUntil('the leave at the stand-in', () => requestsBy(fixture.api, HIGH.id, '/api/voice/leave').length > 0);
    const leftAt = fixture.api.log.findIndex((e) => e.pathname === '/api/voice/leave');
    await waitUntil('the other side alone', async () => (await voiceState(low.page)).participants.join() === LOW.id, 10_000);
    const lowHeartbeatsSince = requestsBy(fixture.api, LOW.id, '/api/voice/heartbeat').filter((e) => fixture.api.log.indexOf(e) > leftAt);
    assert.equal(lowHeartbeatsSince.length, 1, 'one heartbeat after the leave brought the news');
    const after = await voiceState(low.page);
    assert.deepEqual([after.state, after.connections, after.audioKeys], ['connected', {}, []]);
    assert.equal(await remoteAudio(low.page, HIGH.id), null);
    assert.equal(await high.page.getByTestId('voice-widget').count(), 0);
    assert.equal((await voiceState(high.page)).state, 'disconnected');
    assert.deepEqual([...low.errors, ...high.errors], []);
  });
});
