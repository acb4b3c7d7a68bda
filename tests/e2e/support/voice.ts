// Drives the page's voice engine in a browser tab, for the tests of real calls: the chat view
// that joins voice channels is not part of the page yet, so a test finds the engine through
// the DevTools protocol (the page exposes nothing for tests) and calls it the way that view
// will. Works alike in Debian's Chromium and in the launcher's window over CDP.
import { networkInterfaces } from 'node:os';
import type { Page } from 'playwright-core';
import type { WebApi } from '../../webapi/server.ts';

// What a page-only test adds to Chromium for calls on loopback: fake capture devices that
// grant themselves, candidates on the loopback interface, and no mDNS names for them. The
// launcher gets the same through QTWEBENGINE_CHROMIUM_FLAGS (the last one it has already).
export const CALL_FLAGS = [
  '--use-fake-device-for-media-stream',
  '--use-fake-ui-for-media-stream',
  '--allow-loopback-in-peer-connection',
  '--disable-features=WebRtcHideLocalIpsWithMdns',
];

// Peer connections may only be opened where no packet can reach any other address: a
// network namespace with loopback alone (tools/isolated-net, as CTest runs every browser
// test when it may). Elsewhere the call tests are skipped, with this reason.
export function loopbackOnlySkipReason(): string | false {
  const names = Object.keys(networkInterfaces());
  if (names.length === 1 && names[0] === 'lo') return false;
  return `voice calls run only in a network namespace with loopback alone (tools/isolated-net); this one has ${names.join(', ')}`;
}

export interface VoiceUserRef {
  id: string;
  displayName: string;
}

export interface Channel {
  id: string;
  name: string;
}

// The engine is the only object with these members; it is kept on the window for the test. The
// page loads it at its first idle moment, so a page just shown may not hold it yet.
export async function findVoiceEngine(page: Page, timeoutMs = 20_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await findLoadedVoiceEngine(page);
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
  }
}

async function findLoadedVoiceEngine(page: Page): Promise<void> {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { result: prototype } = await cdp.send('Runtime.evaluate', { expression: 'Object.prototype' });
    const { objects } = await cdp.send('Runtime.queryObjects', { prototypeObjectId: prototype.objectId! });
    const { result } = await cdp.send('Runtime.callFunctionOn', {
      objectId: objects.objectId!,
      returnByValue: true,
      functionDeclaration: `function () {
        const engine = this.find((o) => o && typeof o.joinChannel === 'function' && typeof o.sendImmediateHeartbeat === 'function' && o.p2pPeerConnections instanceof Map);
        if (engine) window.__voiceEngineUnderTest = engine;
        return Boolean(engine);
      }`,
    });
    if (result.value !== true) throw new Error('the page has no voice engine');
  } finally {
    await cdp.detach();
  }
}

type EngineWindow = Window & { __voiceEngineUnderTest: any };

// Without a user gesture (Playwright's own evaluate would make one): the web view's autoplay
// rule must not silence a voice that arrives long after the user's click.
export async function joinVoice(page: Page, channel: Channel, user: VoiceUserRef): Promise<void> {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { exceptionDetails } = await cdp.send('Runtime.evaluate', {
      expression: `window.__voiceEngineUnderTest.joinChannel(${JSON.stringify(channel)}, ${JSON.stringify(user)})`,
      awaitPromise: true,
      userGesture: false,
    });
    if (exceptionDetails) throw new Error(`joinChannel threw: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
  } finally {
    await cdp.detach();
  }
}

export function voiceState(page: Page): Promise<{ state: string; participants: string[]; connections: Record<string, string>; audioKeys: string[] }> {
  return page.evaluate(() => {
    const engine = (window as unknown as EngineWindow).__voiceEngineUnderTest;
    const connections: Record<string, string> = {};
    for (const [peer, connection] of engine.p2pPeerConnections as Map<string, RTCPeerConnection>) connections[peer] = connection.connectionState;
    return {
      state: engine.getConnectionState(),
      participants: engine.getParticipants().map((p: { userId: string }) => p.userId),
      connections,
      audioKeys: [...(engine.remoteAudioElements as Map<string, HTMLAudioElement>).keys()],
    };
  });
}

// Audio bytes of the mesh connection to one peer, as WebRTC counts them.
export function audioBytes(page: Page, peerId: string): Promise<{ received: number; sent: number }> {
  return page.evaluate(async (peer) => {
    const connection = (window as unknown as EngineWindow).__voiceEngineUnderTest.p2pPeerConnections.get(peer) as RTCPeerConnection | undefined;
    let received = 0;
    let sent = 0;
    if (!connection) return { received, sent };
    (await connection.getStats()).forEach((report: { type: string; kind?: string; bytesReceived?: number; bytesSent?: number }) => {
      if (report.type === 'inbound-rtp' && report.kind === 'audio') received += report.bytesReceived ?? 0;
      if (report.type === 'outbound-rtp' && report.kind === 'audio') sent += report.bytesSent ?? 0;
    });
    return { received, sent };
  }, peerId);
}

// How the remote voice of a peer plays: its hidden element, its stream and whether it runs.
export function remoteAudio(page: Page, key: string) {
  return page.evaluate((k) => {
    const element = document.getElementById(`remote-audio-${k}`) as (HTMLAudioElement & { sinkId?: string }) | null;
    if (!element) return null;
    const stream = element.srcObject as MediaStream | null;
    return {
      paused: element.paused,
      muted: element.muted,
      liveTracks: stream ? stream.getAudioTracks().filter((track) => track.readyState === 'live').length : 0,
      sinkId: element.sinkId ?? null,
      canChooseOutput: typeof (element as { setSinkId?: unknown }).setSinkId === 'function',
    };
  }, key);
}

export interface LoggedSignal {
  from: string | null;
  to: unknown;
  type: unknown;
}

// The mesh's signals in the order the stand-in received them, with their senders.
export function signalsOf(api: WebApi): LoggedSignal[] {
  return api.log
    .filter((entry) => entry.method === 'POST' && entry.pathname === '/api/voice/signal')
    .map((entry) => {
      const body = entry.body as { toUserId?: unknown; signalType?: unknown };
      const token = entry.authorization?.replace(/^Bearer /, '') ?? null;
      return { from: api.state.userForToken(token)?.id ?? null, to: body.toUserId, type: body.signalType };
    });
}

export function requestsBy(api: WebApi, userId: string, pathname: string) {
  return api.log.filter((entry) => entry.pathname === pathname && api.state.userForToken(entry.authorization?.replace(/^Bearer /, '') ?? null)?.id === userId);
}
