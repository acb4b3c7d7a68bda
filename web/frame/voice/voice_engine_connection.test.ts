import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_ICE_SERVERS, NO_WEBRTC_MESSAGE, VoiceEngine } from './voice_engine';
import { VoiceLog } from './voice_log';
import { fakeVoiceApi, FakePeerConnection, stubPeerConnections } from './testing/voice_rtc_fakes';
import { VOICE_SETTINGS_KEY } from './voice_settings';
import { FakeStream, FakeTrack, logLines, removeMediaDevices, stubAudioContext, stubMediaDevices } from './testing/voice_test_fakes';

const CHANNEL = { id: 'chan-1', name: 'General Voice' };
const flush = () => vi.advanceTimersByTimeAsync(0);

let connections: FakePeerConnection[];

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  for (const method of ['log', 'debug', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => undefined);
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(async () => undefined);
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
  connections = stubPeerConnections();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeMediaDevices();
  document.body.innerHTML = '';
});

// An engine signed in as `ownId` with a fake web API whose room holds `room` (own id included).
function makeEngine(ownId: string, room: string[], options: { microphone?: boolean } = {}) {
  if (options.microphone) {
    stubAudioContext();
    stubMediaDevices(async () => new FakeStream());
  }
  const log = new VoiceLog();
  const web = fakeVoiceApi({ participants: room });
  const engine = new VoiceEngine(log, web.api);
  const events: string[] = [];
  engine.subscribe({
    onConnectionStateChange: (state) => events.push(`state ${state}`),
    onParticipantsChange: (list) => events.push(`participants ${list.map((p) => p.userId).join(',')}`),
    onError: (message) => events.push(`error ${message}`),
  });
  events.length = 0;
  const lines = logLines(log);
  const join = async () => {
    await engine.joinChannel(CHANNEL, { id: ownId, displayName: ownId });
    await flush();
  };
  const connectionTo = (peerId: string) => engine.p2pPeerConnections.get(peerId) as unknown as FakePeerConnection | undefined;
  const receive = async (from: string, signalType: string, payload: unknown) => {
    web.inbox.push({ fromUserId: from, signalType, payload: typeof payload === 'string' ? payload : JSON.stringify(payload) });
    await vi.advanceTimersByTimeAsync(1000);
  };
  return { engine, log, events, lines, join, connectionTo, receive, ...web };
}

describe('joining a mesh room', () => {
  it.each([
    // own id, room, offered to, "join" sent to
    ['u5', ['u5', 'u3', 'u7', 'u10'], ['u7'], ['u3', 'u10']],
    ['10', ['10', '9'], ['9'], []],
    ['a9', ['a9', 'a1zzzz'], [], ['a1zzzz']],
    ['solo', ['solo'], [], []],
  ])('as %s in %j: offers to %j and asks %j to offer', async (ownId, room, offeredTo, joinSentTo) => {
    const { join, sent, events, engine } = makeEngine(ownId, room);
    await join();
    expect(sent.filter((s) => s.type === 'offer').map((s) => s.to)).toEqual(offeredTo);
    expect(sent.filter((s) => s.type === 'join').map((s) => [s.to, s.payload])).toEqual(joinSentTo.map((id) => [id, '{}']));
    expect([...engine.p2pPeerConnections.keys()]).toEqual(offeredTo);
    expect(events).toEqual(['participants ', 'state disconnected', 'state connecting', `participants ${room.join(',')}`, 'state connected']);
  });

  it('asks for a session, joins with its id and sends the offer as a JSON description', async () => {
    const { join, api, sent, lines, connectionTo } = makeEngine('a', ['a', 'b']);
    await join();
    expect(api.createVoiceSession).toHaveBeenCalledTimes(1);
    expect(api.joinVoiceChannel).toHaveBeenCalledWith('chan-1', 'session-1');
    const offer = connectionTo('b')!;
    expect(JSON.parse(sent[0].payload)).toEqual({ type: 'offer', sdp: offer.localDescription?.sdp });
    expect(offer.steps).toEqual(['create offer', 'local offer']);
    expect(lines('Connection').at(-1)).toBe('INFO [Connection] Voice state transition: CONNECTED');
  });

  it('without a microphone still negotiates a two-way audio line; with one it sends the microphone', async () => {
    const listener = makeEngine('a', ['a', 'b']);
    await listener.join();
    expect(listener.connectionTo('b')!.transceivers).toEqual([{ kind: 'audio', direction: 'sendrecv' }]);

    const speaker = makeEngine('a', ['a', 'c'], { microphone: true });
    await speaker.join();
    const connection = speaker.connectionTo('c')!;
    expect(connection.transceivers).toEqual([]);
    expect(connection.senders.map((s) => s.track?.label)).toEqual(['processed']);
  });

  it.each([
    // session replies in order, the ICE servers of the last join's connections
    ['no list ever', [undefined], DEFAULT_ICE_SERVERS],
    ['a list', [[{ urls: 'stun:127.0.0.1:3478' }]], [{ urls: 'stun:127.0.0.1:3478' }]],
    ['a list, then none', [[{ urls: 'stun:127.0.0.1:3478' }], undefined], [{ urls: 'stun:127.0.0.1:3478' }]],
    ['a list, then an empty one', [[{ urls: 'stun:127.0.0.1:3478' }], []], [{ urls: 'stun:127.0.0.1:3478' }]],
    ['a list, then another', [[{ urls: 'stun:127.0.0.1:3478' }], [{ urls: 'turn:127.0.0.1:3479', username: 'u', credential: 'c' }]], [{ urls: 'turn:127.0.0.1:3479', username: 'u', credential: 'c' }]],
  ])('ICE servers after %s', async (_name, lists, expected) => {
    const { engine, api, join } = makeEngine('a', ['a', 'b']);
    for (const iceServers of lists) {
      api.createVoiceSession.mockResolvedValueOnce({ mode: 'p2p', sessionId: 's', ...(iceServers ? { iceServers } : {}) });
      await engine.leaveChannel();
      await join();
    }
    expect(connections.at(-1)!.config.iceServers).toEqual(expected);
  });

  it('the default list holds five servers on port 19302 and one on 3478, each one "stun:" address', () => {
    expect(DEFAULT_ICE_SERVERS).toHaveLength(6);
    expect(DEFAULT_ICE_SERVERS.map((server) => String(server.urls).replace(/^stun:[^:]+:/, ''))).toEqual(['19302', '19302', '19302', '19302', '19302', '3478']);
  });

  it('a second join of the connected room does nothing; while still connecting it starts over', async () => {
    const { engine, api, join, lines } = makeEngine('a', ['a', 'b']);
    await join();
    await join();
    expect(api.createVoiceSession).toHaveBeenCalledTimes(1);
    expect(lines('Connection')).toContain('INFO [Connection] Already connected to this room. Skipping join.');

    await engine.leaveChannel();
    let answer: (value: Record<string, unknown>) => void = () => undefined;
    api.createVoiceSession.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const first = engine.joinChannel(CHANNEL, { id: 'a', displayName: 'a' });
    await flush();
    expect(engine.getConnectionState()).toBe('connecting');
    await join();
    answer({ mode: 'p2p', sessionId: 'late' });
    await first;
    expect(api.createVoiceSession).toHaveBeenCalledTimes(3);
    expect(api.joinVoiceChannel.mock.calls.map(([, session]) => session)).toEqual(['session-1', 'session-1']);
  });

  it('a web view without peer connections fails the join with a clear message and never reads "connected"', async () => {
    vi.stubGlobal('RTCPeerConnection', undefined);
    const { join, events, lines, api, engine } = makeEngine('a', ['a']);
    await join();
    expect(events).toEqual([`error ${NO_WEBRTC_MESSAGE}`, 'state error', 'participants ', 'state disconnected']);
    expect(lines('Connection')).toContain(`ERROR [Connection] Failed to join voice channel: ${NO_WEBRTC_MESSAGE}`);
    expect(api.createVoiceSession).not.toHaveBeenCalled();
    expect(engine.getCurrentChannel()).toBeNull();
  });

  it.each([
    ['the session', 'createVoiceSession', 'Failed to create voice session'],
    ['the join', 'joinVoiceChannel', 'Authorization required'],
  ] as const)('a refused %s is reported, passes "error" and leaves', async (_name, method, message) => {
    const { join, events, api, engine } = makeEngine('a', ['a', 'b']);
    api[method].mockRejectedValueOnce(new Error(message));
    await join();
    expect(events.filter((e) => e.startsWith('error') || e.startsWith('state'))).toEqual(['state disconnected', 'state connecting', `error ${message}`, 'state error', 'state disconnected']);
    expect(engine.getCurrentChannel()).toBeNull();
    await vi.advanceTimersByTimeAsync(5000);
    expect(api.voiceHeartbeat).not.toHaveBeenCalled();
  });
});

describe('steps of a join that a newer join or a leave overtook', () => {
  it.each([
    ['a leave', async (engine: VoiceEngine) => engine.leaveChannel(), 'disconnected', 0],
    ['a newer join', async (engine: VoiceEngine) => engine.joinChannel(CHANNEL, { id: 'a', displayName: 'a' }), 'connected', 1],
  ])('stop after %s', async (_name, overtake, finalState, joinsSent) => {
    const { engine, api, events } = makeEngine('a', ['a', 'b']);
    let answer: (value: Record<string, unknown>) => void = () => undefined;
    api.createVoiceSession.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const first = engine.joinChannel(CHANNEL, { id: 'a', displayName: 'a' });
    await flush();
    await overtake(engine);
    await flush();
    events.length = 0;
    answer({ mode: 'p2p', sessionId: 'stale' });
    await first;
    await flush();
    expect(events).toEqual([]);
    expect(engine.getConnectionState()).toBe(finalState);
    expect(api.joinVoiceChannel).toHaveBeenCalledTimes(joinsSent);
    expect(api.joinVoiceChannel.mock.calls.every(([, session]) => session !== 'stale')).toBe(true);
  });

  it('a step that fails after it was overtaken neither reports an error nor tears down the newer join', async () => {
    const { engine, api, events, lines } = makeEngine('a', ['a', 'b']);
    let refuse: (error: Error) => void = () => undefined;
    api.createVoiceSession.mockImplementationOnce(() => new Promise((_resolve, reject) => (refuse = reject)));
    const first = engine.joinChannel(CHANNEL, { id: 'a', displayName: 'a' });
    await flush();
    await engine.joinChannel(CHANNEL, { id: 'a', displayName: 'a' });
    events.length = 0;
    refuse(new Error('Failed to create voice session'));
    await first;
    await flush();
    expect(events).toEqual([]);
    expect(engine.getConnectionState()).toBe('connected');
    expect(engine.p2pPeerConnections.get('b')?.connectionState).toBe('new');
    expect(lines('Connection').filter((line) => line.startsWith('ERROR'))).toEqual([]);
  });

  it('a heartbeat answered after the leave changes nothing', async () => {
    const { engine, api, join, events } = makeEngine('a', ['a', 'b']);
    await join();
    let answer: (list: Record<string, unknown>[]) => void = () => undefined;
    api.voiceHeartbeat.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    await vi.advanceTimersByTimeAsync(2000);
    await engine.leaveChannel();
    events.length = 0;
    answer([{ userId: 'a' }, { userId: 'b' }]);
    await flush();
    expect(events).toEqual([]);
    expect(engine.p2pPeerConnections.size).toBe(0);
  });
});

describe('signals', () => {
  it('the answering side queues candidates that come before the offer and adds them right after it', async () => {
    const { join, receive, connectionTo, sent } = makeEngine('b', ['a', 'b']);
    await join();
    expect(sent.map((s) => [s.type, s.to])).toEqual([['join', 'a']]);
    await receive('a', 'ice-candidate', { candidate: 'cand-1', sdpMid: '0' });
    await receive('a', 'ice-candidate', { candidate: 'cand-2', sdpMid: '0' });
    expect(connectionTo('a')).toBeUndefined();
    await receive('a', 'offer', { type: 'offer', sdp: 'v=0 remote offer' });
    const connection = connectionTo('a')!;
    expect(connection.steps).toEqual(['remote offer', 'candidate cand-1', 'candidate cand-2', 'create answer', 'local answer']);
    const answer = sent.find((s) => s.type === 'answer')!;
    expect([answer.to, JSON.parse(answer.payload)]).toEqual(['a', connection.localDescription]);
    await receive('a', 'ice-candidate', { candidate: 'cand-3', sdpMid: '0' });
    expect(connection.steps.at(-1)).toBe('candidate cand-3');
  });

  it('the offering side queues candidates until the answer is set', async () => {
    const { join, receive, connectionTo } = makeEngine('a', ['a', 'b']);
    await join();
    await receive('b', 'ice-candidate', { candidate: 'early', sdpMid: '0' });
    const connection = connectionTo('b')!;
    expect(connection.added).toEqual([]);
    await receive('b', 'answer', { type: 'answer', sdp: 'v=0 remote answer' });
    expect(connection.steps).toEqual(['create offer', 'local offer', 'remote answer', 'candidate early']);
  });

  it.each([
    // own id, "join" from, connections afterwards
    ['a', 'b', 1],
    ['b', 'a', 0],
  ])('as %s, "join" signals from %s leave %i connection: no second offer to a healthy one', async (ownId, from, count) => {
    const { join, receive, sent } = makeEngine(ownId, [ownId, from]);
    await join();
    const offers = sent.filter((s) => s.type === 'offer').length;
    await receive(from, 'join', '{}');
    await receive(from, 'join', '{}');
    expect(sent.filter((s) => s.type === 'offer').length).toBe(offers);
    expect(connections).toHaveLength(count);
  });

  it('a "join" from a newcomer with a higher id gets one offer', async () => {
    const { join, receive, sent, setRoom } = makeEngine('a', ['a']);
    await join();
    setRoom(['a', 'z']);
    await receive('z', 'join', '{}');
    expect(sent.filter((s) => s.type === 'offer').map((s) => s.to)).toEqual(['z']);
  });

  it('reads "type" like "signalType", ignores its own signals, and warns of an answer without a connection', async () => {
    const { join, inbox, connectionTo, lines } = makeEngine('b', ['a', 'b', 'c']);
    await join();
    inbox.push({ fromUserId: 'a', type: 'offer', payload: JSON.stringify({ type: 'offer', sdp: 'v=0' }) });
    inbox.push({ fromUserId: 'b', signalType: 'offer', payload: '{}' });
    inbox.push({ fromUserId: 'x', signalType: 'answer', payload: JSON.stringify({ type: 'answer', sdp: 'v=0' }) });
    await vi.advanceTimersByTimeAsync(1000);
    expect(connectionTo('a')?.remoteDescription?.type).toBe('offer');
    expect(connectionTo('b')).toBeUndefined();
    expect(lines('Signaling')).toContain('WARN [Signaling] Received answer from user x but no peer connection exists!');
  });

  it('an unreadable signal is logged and the next one is still handled', async () => {
    const { join, inbox, connectionTo, lines } = makeEngine('b', ['a', 'b']);
    await join();
    inbox.push({ fromUserId: 'a', signalType: 'ice-candidate', payload: 'not json' });
    inbox.push({ fromUserId: 'a', signalType: 'offer', payload: JSON.stringify({ type: 'offer', sdp: 'v=0' }) });
    await vi.advanceTimersByTimeAsync(1000);
    expect(lines('Signaling').some((line) => line.startsWith("ERROR [Signaling] Error processing signal 'ice-candidate' from a: "))).toBe(true);
    expect(connectionTo('a')?.steps).toContain('local answer');
  });

  it('each local candidate goes to the peer as an "ice-candidate" signal in the standard JSON form', async () => {
    const { join, connectionTo, sent } = makeEngine('a', ['a', 'b']);
    await join();
    connectionTo('b')!.emitCandidate({ candidate: 'candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host', sdpMid: '0', sdpMLineIndex: 0 });
    await flush();
    const signal = sent.find((s) => s.type === 'ice-candidate')!;
    expect([signal.to, JSON.parse(signal.payload)]).toEqual(['b', { candidate: 'candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host', sdpMid: '0', sdpMLineIndex: 0 }]);
  });

  it('polls signals every 1,000 ms in the mesh, handing each poll\'s signals over one after another', async () => {
    const { join, api } = makeEngine('a', ['a']);
    await join();
    await vi.advanceTimersByTimeAsync(3000);
    expect(api.getVoiceSignals).toHaveBeenCalledTimes(3);
    expect(api.getVoiceSignals).toHaveBeenCalledWith('chan-1', expect.objectContaining({ strict: true }));
  });

  it('no description, candidate or address reaches the voice log', async () => {
    const { join, receive, connectionTo, log, engine } = makeEngine('b', ['a', 'b', 'c']);
    await join();
    await receive('a', 'ice-candidate', { candidate: 'candidate:7 1 udp 1 10.1.2.3 40000 typ host', sdpMid: '0' });
    await receive('a', 'offer', { type: 'offer', sdp: 'v=0 c=IN IP4 10.1.2.3' });
    connectionTo('a')!.emitCandidate({ candidate: 'candidate:8 1 udp 1 192.168.1.23 40001 typ host', sdpMid: '0' });
    connectionTo('a')!.failRemoteDescription = new Error('Failed to parse SessionDescription. c=IN IP4 10.1.2.3\na=candidate:9 fe80::1');
    await receive('a', 'offer', { type: 'offer', sdp: 'v=0 c=IN IP4 10.1.2.3' });
    await receive('c', 'offer', 'not json at 10.1.2.3');
    const text = log.getFormattedExport();
    expect(engine.p2pPeerConnections.size).toBeGreaterThan(0);
    for (const secret of ['sdp', 'v=0', '10.1.2.3', '192.168.1.23', 'fe80', 'candidate:']) expect(text).not.toContain(secret);
    expect(text).toContain("Error processing signal 'offer' from a: Failed to parse SessionDescription. c=IN IP4 <address>");
  });
});

describe('heartbeat', () => {
  it('every 2,000 ms reports the flags and takes the room from the reply', async () => {
    const { join, api, events, setRoom } = makeEngine('a', ['a']);
    await join();
    setRoom(['a', 'b']);
    events.length = 0;
    await vi.advanceTimersByTimeAsync(2000);
    expect(api.voiceHeartbeat).toHaveBeenCalledWith('chan-1', { isMuted: true, isDeafened: false, isSpeaking: false }, expect.objectContaining({ strict: true }));
    expect(events).toEqual(['participants a,b']);
  });

  it('a stalled heartbeat is never joined by a second one, and failing ones are sent less often', async () => {
    const { join, api } = makeEngine('a', ['a']);
    await join();
    api.voiceHeartbeat.mockClear();
    let answer: (list: Record<string, unknown>[]) => void = () => undefined;
    api.voiceHeartbeat.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    await vi.advanceTimersByTimeAsync(2000);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(api.voiceHeartbeat).toHaveBeenCalledTimes(1);
    answer([{ userId: 'a' }]);
    await flush();
    api.voiceHeartbeat.mockClear();
    api.voiceHeartbeat.mockRejectedValue(new TypeError('Failed to fetch'));
    // 2 s, then 4 s and 8 s after the failures.
    await vi.advanceTimersByTimeAsync(2000 + 4000 + 8000);
    expect(api.voiceHeartbeat).toHaveBeenCalledTimes(3);
  });

  it.each([
    // own id, the state the connection reaches, whether this side makes a new one
    ['a', 'failed', true],
    ['a', 'closed', true],
    ['a', 'disconnected', false],
    ['a', 'connecting', false],
    ['z', 'failed', false],
  ])('as %s, a connection that is %s is made anew at the next heartbeat: %s', async (ownId, state, renewed) => {
    const other = 'b';
    const { join, receive, connectionTo, sent, lines } = makeEngine(ownId, [ownId, other]);
    await join();
    if (!connectionTo(other)) await receive(other, 'offer', { type: 'offer', sdp: 'v=0' });
    const first = connectionTo(other)!;
    first.setConnectionState(state as RTCPeerConnectionState);
    const offersBefore = sent.filter((s) => s.type === 'offer').length;
    await vi.advanceTimersByTimeAsync(2000);
    expect(connectionTo(other) !== first).toBe(renewed);
    expect(sent.filter((s) => s.type === 'offer').length - offersBefore).toBe(renewed ? 1 : 0);
    if (renewed) expect(first.connectionState).toBe('closed');
    if (['failed', 'closed'].includes(state)) expect(lines('Heartbeat')).toContain(`INFO [Heartbeat] No healthy connection to ${other} (${state})`);
  });

  it('the initiator makes a connection for a participant it has none for', async () => {
    const { join, setRoom, sent } = makeEngine('a', ['a']);
    await join();
    setRoom(['a', 'b']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(sent.filter((s) => s.type === 'offer').map((s) => s.to)).toEqual(['b']);
  });

  it('an error reply (an empty list) closes every mesh connection and drops every voice; the next good one brings offers back', async () => {
    const { join, api, connectionTo, engine, sent } = makeEngine('a', ['a', 'b', 'c']);
    await join();
    connectionTo('b')!.emitTrack();
    connectionTo('c')!.emitTrack();
    expect(document.querySelectorAll('audio')).toHaveLength(2);
    const [b, c] = [connectionTo('b')!, connectionTo('c')!];
    api.voiceHeartbeat.mockResolvedValueOnce([]);
    await vi.advanceTimersByTimeAsync(2000);
    expect([b.connectionState, c.connectionState]).toEqual(['closed', 'closed']);
    expect(engine.p2pPeerConnections.size).toBe(0);
    expect(document.querySelectorAll('audio')).toHaveLength(0);
    sent.length = 0;
    await vi.advanceTimersByTimeAsync(2000);
    expect(sent.filter((s) => s.type === 'offer').map((s) => s.to)).toEqual(['b', 'c']);
  });

  it('a heartbeat that fails outright only writes to the log', async () => {
    const { join, api, engine, lines } = makeEngine('a', ['a', 'b']);
    await join();
    api.voiceHeartbeat.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    await vi.advanceTimersByTimeAsync(2000);
    expect(lines('Heartbeat')).toContain('WARN [Heartbeat] Voice heartbeat failed: Failed to fetch');
    expect(engine.p2pPeerConnections.size).toBe(1);
    expect(engine.getParticipants().map((p) => p.userId)).toEqual(['a', 'b']);
  });

  it.each([
    ['mute', (engine: VoiceEngine) => engine.toggleMute(), { isMuted: true, isDeafened: false, isSpeaking: false }],
    ['deafen', (engine: VoiceEngine) => engine.toggleDeafen(), { isMuted: true, isDeafened: true, isSpeaking: false }],
  ])('%s sends a heartbeat at once', async (_name, act, flags) => {
    const { join, api, engine } = makeEngine('a', ['a'], { microphone: true });
    await join();
    api.voiceHeartbeat.mockClear();
    act(engine);
    expect(api.voiceHeartbeat.mock.calls).toEqual([['chan-1', flags]]);
  });

  it('ICE "failed" asks the connection for an ICE restart without a new offer', async () => {
    const { join, connectionTo, sent, lines } = makeEngine('a', ['a', 'b']);
    await join();
    const offers = sent.filter((s) => s.type === 'offer').length;
    connectionTo('b')!.setIceState('failed');
    expect(connectionTo('b')!.restartIce).toHaveBeenCalledTimes(1);
    expect(lines('WebRTC_ICE')).toContain('WARN [WebRTC_ICE] ICE failed with b, attempting restart...');
    expect(sent.filter((s) => s.type === 'offer').length).toBe(offers);
  });
});

describe('the forwarding unit', () => {
  function sfuEngine(room = ['a', 'b']) {
    const made = makeEngine('a', room);
    made.api.createVoiceSession.mockResolvedValue({ mode: 'sfu', sessionId: 'sfu-session' });
    return made;
  }

  it('one connection with max-bundle, its offer sent at once, the answer set; no signal polling', async () => {
    const { join, api, engine, lines } = sfuEngine();
    await join();
    expect(connections).toHaveLength(1);
    const [sfu] = connections;
    expect(sfu.config.bundlePolicy).toBe('max-bundle');
    expect(sfu.transceivers).toEqual([{ kind: 'audio', direction: 'sendrecv' }]);
    expect(api.sendVoiceTracks).toHaveBeenCalledWith('sfu-session', { type: 'offer', sdp: sfu.localDescription?.sdp });
    expect(sfu.remoteDescription).toEqual({ type: 'answer', sdp: 'v=0 sfu answer' });
    expect(lines('WebRTC_SFU')).toContain('INFO [WebRTC_SFU] SFU connection handshake complete!');
    expect(engine.getConnectionState()).toBe('connected');
    await vi.advanceTimersByTimeAsync(4000);
    expect(api.getVoiceSignals).not.toHaveBeenCalled();
    expect(api.voiceHeartbeat).toHaveBeenCalledTimes(2);
  });

  it('a failed handshake falls back to the mesh in the same join, and the mesh is polled', async () => {
    const { join, api, sent, lines, engine } = sfuEngine(['a', 'b']);
    api.sendVoiceTracks.mockRejectedValueOnce(new Error('Failed to negotiate voice tracks'));
    await join();
    expect(lines('WebRTC_SFU')).toContain('WARN [WebRTC_SFU] Cloudflare Calls SFU handshake failed (Failed to negotiate voice tracks). Falling back to P2P mesh.');
    expect(sent.filter((s) => s.type === 'offer').map((s) => s.to)).toEqual(['b']);
    expect(connections[0].connectionState).toBe('new');
    expect(engine.getConnectionState()).toBe('connected');
    await vi.advanceTimersByTimeAsync(1000);
    expect(api.getVoiceSignals).toHaveBeenCalledTimes(1);
  });

  it('a reply without an answer leaves the connection waiting and does not fall back', async () => {
    const { join, api, sent } = sfuEngine();
    api.sendVoiceTracks.mockResolvedValueOnce({});
    await join();
    expect(connections).toHaveLength(1);
    expect(connections[0].remoteDescription).toBeNull();
    expect(sent).toEqual([]);
  });

  it('forwarded voices are keyed by track, and go when the room is down to the user alone', async () => {
    const { join, api, engine } = sfuEngine(['a', 'b']);
    await join();
    connections[0].emitTrack(new FakeTrack('remote'));
    const [key] = engine.remoteAudioElements.keys();
    expect(key).toMatch(/^sfu_track-/);
    expect(document.getElementById(`remote-audio-${key}`)).not.toBeNull();
    api.voiceHeartbeat.mockResolvedValueOnce([{ userId: 'a' }]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(engine.remoteAudioElements.size).toBe(0);
    expect(document.querySelectorAll('audio')).toHaveLength(0);
  });
});

describe('remote voices', () => {
  it('plays a peer through a hidden element with its volume, the output device and the deafen mute', async () => {
    localStorage.setItem(VOICE_SETTINGS_KEY, JSON.stringify({ outputVolume: 50, outputDeviceId: 'spk-2' }));
    const sinks: string[] = [];
    Object.defineProperty(HTMLMediaElement.prototype, 'setSinkId', { configurable: true, value: async (id: string) => void sinks.push(id) });
    const { join, engine, connectionTo } = makeEngine('a', ['a', 'b']);
    engine.setUserVolume('b', 0.8);
    await join();
    const stream = connectionTo('b')!.emitTrack();
    const element = document.getElementById('remote-audio-b') as HTMLAudioElement;
    expect(element.srcObject).toBe(stream);
    expect([element.autoplay, element.volume, element.muted, element.style.position, element.style.opacity]).toEqual([true, 0.4, false, 'fixed', '0']);
    expect(sinks).toEqual(['spk-2']);
    engine.toggleDeafen();
    expect(element.muted).toBe(true);
    Reflect.deleteProperty(HTMLMediaElement.prototype, 'setSinkId');
  });

  it('a refused playback is warned and started at the next click', async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, 'play').mockRejectedValueOnce(new DOMException("play() failed because the user didn't interact", 'NotAllowedError'));
    const { join, connectionTo, lines } = makeEngine('a', ['a', 'b']);
    await join();
    connectionTo('b')!.emitTrack();
    await flush();
    expect(lines('RemoteAudio')).toContain("WARN [RemoteAudio] Remote audio play rejected for b: play() failed because the user didn't interact");
    vi.spyOn(HTMLMediaElement.prototype, 'paused', 'get').mockReturnValue(true);
    document.body.click();
    const element = document.getElementById('remote-audio-b');
    expect(play.mock.contexts.filter((target) => target === element)).toHaveLength(2);
  });

  it('a participant who drops out of the list loses connection and voice at once', async () => {
    const { join, api, connectionTo, engine, lines } = makeEngine('a', ['a', 'b', 'c']);
    await join();
    const b = connectionTo('b')!;
    b.emitTrack();
    connectionTo('c')!.emitTrack();
    api.voiceHeartbeat.mockResolvedValueOnce([{ userId: 'a' }, { userId: 'c' }]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(b.connectionState).toBe('closed');
    expect([...engine.remoteAudioElements.keys()]).toEqual(['c']);
    expect(lines('WebRTC_P2P')).toContain('INFO [WebRTC_P2P] Peer b left the channel. Closing RTCPeerConnection and audio element.');
  });

  it('a new microphone replaces the sent track on every open connection', async () => {
    const { join, engine, connectionTo } = makeEngine('a', ['a', 'b', 'c'], { microphone: true });
    await join();
    const [b, c] = [connectionTo('b')!, connectionTo('c')!];
    c.close();
    await engine.initLocalAudio();
    expect(b.senders[0].replaceTrack).toHaveBeenCalledTimes(1);
    expect(b.senders[0].track?.label).toBe('processed');
    expect(c.senders[0].replaceTrack).not.toHaveBeenCalled();
  });
});

describe('leaving', () => {
  it('tells the web API once, closes every connection, removes every voice and reports an empty room', async () => {
    const { join, api, engine, connectionTo, events } = makeEngine('a', ['a', 'b']);
    await join();
    const b = connectionTo('b')!;
    b.emitTrack();
    events.length = 0;
    await engine.leaveChannel();
    expect(api.leaveVoiceChannel.mock.calls).toEqual([['chan-1']]);
    expect(b.connectionState).toBe('closed');
    expect(document.querySelectorAll('audio')).toHaveLength(0);
    expect(events).toEqual(['participants ', 'state disconnected']);
    await vi.advanceTimersByTimeAsync(5000);
    expect(api.voiceHeartbeat).not.toHaveBeenCalled();
    expect(api.getVoiceSignals).not.toHaveBeenCalled();
    await engine.leaveChannel();
    expect(api.leaveVoiceChannel).toHaveBeenCalledTimes(1);
  });

  it('the log export shows each mesh connection by its states and tracks only', async () => {
    const { join, log } = makeEngine('a', ['a', 'b']);
    await join();
    const snapshot = JSON.parse(log.getFormattedExport().split('--- CURRENT VOICE STATE SNAPSHOT ---\n')[1].split('\n\n')[0]);
    expect(snapshot).toMatchObject({
      connectionState: 'connected',
      currentChannel: CHANNEL,
      currentUser: { id: 'a', displayName: 'a' },
      sessionMode: 'p2p',
      sessionId: 'session-1',
      participantsCount: 2,
      p2pConnections: { b: { connectionState: 'new', iceConnectionState: 'new', signalingState: 'stable', senders: [{ trackId: null }], receivers: [] } },
    });
  });
});
