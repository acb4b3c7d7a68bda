// A stand-in for WebRTC peer connections and for the web API's voice routes, for the tests of
// the voice engine's connection side. The fake connection records what the engine asks of it
// and lets a test play the other side: candidates, received tracks and state changes.
import { vi } from 'vitest';
import type { VoiceSignal } from '../../api/records_social';
import type { VoiceApi } from '../voice_engine';
import { FakeStream, FakeTrack } from './voice_test_fakes';

let nextConnection = 0;

export class FakeSender {
  readonly replaceTrack = vi.fn(async (track: FakeTrack | null) => {
    this.track = track;
  });
  constructor(public track: FakeTrack | null) {}
}

export class FakePeerConnection {
  static made: FakePeerConnection[] = [];
  readonly id = ++nextConnection;
  connectionState: RTCPeerConnectionState = 'new';
  iceConnectionState: RTCIceConnectionState = 'new';
  signalingState: RTCSignalingState = 'stable';
  localDescription: RTCSessionDescriptionInit | null = null;
  remoteDescription: RTCSessionDescriptionInit | null = null;
  readonly senders: FakeSender[] = [];
  readonly transceivers: { kind: string; direction?: string }[] = [];
  readonly added: RTCIceCandidateInit[] = [];
  // What happened to this connection, in order: "offer", "local offer", "remote answer", "candidate x", ...
  readonly steps: string[] = [];
  failRemoteDescription: Error | null = null;
  readonly restartIce = vi.fn();
  ontrack: ((event: unknown) => void) | null = null;
  onicecandidate: ((event: unknown) => void) | null = null;
  oniceconnectionstatechange: (() => void) | null = null;
  onconnectionstatechange: (() => void) | null = null;
  onsignalingstatechange: (() => void) | null = null;

  constructor(readonly config: RTCConfiguration) {
    FakePeerConnection.made.push(this);
  }

  addTrack(track: FakeTrack, _stream: FakeStream) {
    const sender = new FakeSender(track);
    this.senders.push(sender);
    return sender;
  }

  addTransceiver(kind: string, init?: { direction?: string }) {
    this.transceivers.push({ kind, direction: init?.direction });
    this.senders.push(new FakeSender(null));
  }

  getSenders() {
    return this.senders;
  }

  getReceivers() {
    return [];
  }

  async createOffer() {
    this.steps.push('create offer');
    return { type: 'offer' as const, sdp: `v=0 offer of connection ${this.id} c=IN IP4 192.168.1.23` };
  }

  async createAnswer() {
    this.steps.push('create answer');
    return { type: 'answer' as const, sdp: `v=0 answer of connection ${this.id} c=IN IP4 192.168.1.23` };
  }

  async setLocalDescription(description: RTCSessionDescriptionInit) {
    this.steps.push(`local ${description.type}`);
    this.localDescription = description;
  }

  async setRemoteDescription(description: RTCSessionDescriptionInit) {
    if (this.failRemoteDescription) throw this.failRemoteDescription;
    this.steps.push(`remote ${description.type}`);
    this.remoteDescription = description;
  }

  async addIceCandidate(candidate: RTCIceCandidateInit) {
    if (!this.remoteDescription) throw new Error('The remote description was null');
    this.steps.push(`candidate ${candidate.candidate}`);
    this.added.push(candidate);
  }

  close() {
    this.connectionState = 'closed';
    this.signalingState = 'closed';
  }

  // ---- the other side, played by the test ----

  emitCandidate(candidate: RTCIceCandidateInit) {
    this.onicecandidate?.({ candidate: { toJSON: () => candidate } });
  }

  emitTrack(track = new FakeTrack('remote')) {
    const stream = new FakeStream([track]);
    this.ontrack?.({ track, streams: [stream] });
    return stream;
  }

  setConnectionState(state: RTCPeerConnectionState) {
    this.connectionState = state;
    this.onconnectionstatechange?.();
  }

  setIceState(state: RTCIceConnectionState) {
    this.iceConnectionState = state;
    this.oniceconnectionstatechange?.();
  }
}

// Installs the fake connection (and a MediaStream for tracks that come without a stream);
// undo with vi.unstubAllGlobals().
export function stubPeerConnections(): typeof FakePeerConnection.made {
  FakePeerConnection.made = [];
  vi.stubGlobal('RTCPeerConnection', FakePeerConnection);
  vi.stubGlobal('MediaStream', FakeStream);
  return FakePeerConnection.made;
}

interface SentSignal {
  channelId: string;
  type: string;
  payload: string;
  to: string | undefined;
}

// The web API's voice routes with replies a test can change, and a record of what was sent.
export function fakeVoiceApi(options: { participants?: string[] } = {}) {
  const room = { participants: (options.participants ?? []).map((userId) => ({ userId, displayName: userId })) };
  const sent: SentSignal[] = [];
  const inbox: VoiceSignal[] = [];
  const api = {
    createVoiceSession: vi.fn(async (): Promise<Record<string, unknown>> => ({ mode: 'p2p', sessionId: 'session-1' })),
    joinVoiceChannel: vi.fn(async (_channelId: string, _sessionId: string | null) => ({ participants: room.participants })),
    voiceHeartbeat: vi.fn(async (_channelId: string, _flags: { isMuted: boolean; isDeafened: boolean; isSpeaking: boolean }, _options?: unknown) => room.participants as unknown as Record<string, unknown>[]),
    sendVoiceTracks: vi.fn(async (_sessionId: string, _description: unknown): Promise<Record<string, unknown>> => ({ sessionDescription: { type: 'answer', sdp: 'v=0 sfu answer' } })),
    sendVoiceSignal: vi.fn(async (channelId: string, type: string, payload: string, to?: string) => {
      sent.push({ channelId, type, payload, to });
    }),
    // Every signal goes to one poll only, as the web API hands them out.
    getVoiceSignals: vi.fn(async (_channelId: string, _options?: unknown) => inbox.splice(0)),
    leaveVoiceChannel: vi.fn(async (_channelId?: string) => undefined),
  };
  const setRoom = (ids: string[]) => {
    room.participants = ids.map((userId) => ({ userId, displayName: userId }));
  };
  return { api: api as VoiceApi & typeof api, sent, inbox, setRoom };
}
