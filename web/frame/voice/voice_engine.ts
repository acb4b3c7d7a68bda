// The page's one voice engine: sessions with the web API, the heartbeat that is both presence
// and the room's participant list, and the WebRTC connections that carry the voices, either
// one to the forwarding unit ("sfu") or one per other participant ("p2p", signalled through
// the web API). The local audio side it builds on is voice_local_audio.ts.
import { apiClient, type ApiClient } from '../api/client';
import { Poller } from '../polling/poller';
import type { VoiceSignal } from '../api/types';
import { remoteVolume } from './voice_audio_rules';
import { VoiceLocalAudio } from './voice_local_audio';
import { voiceLog, type VoiceLog } from './voice_log';
import { addOutboundAudio, audioSenderOf, hasPeerConnections, streamOfTrackEvent } from './voice_peers';
import { createRemoteAudioElement, messageOf, removeRemoteAudioElement, setElementSink, startRemoteAudio } from './voice_playback';
import {
  DEFAULT_ICE_SERVERS,
  iceServersAfter,
  isInitiator,
  logSafeMessage,
  needsNewConnection,
  participantsOf,
  readSignalPayload,
  sessionModeOf,
  signalTypeOf,
  VOICE_HEARTBEAT_MS,
  VOICE_SIGNAL_POLL_MS,
} from './voice_session_rules';
import { describeAudioContext, describeAudioElements, describePeerConnections, describeStream } from './voice_snapshot';
import type { VoiceChannel, VoiceConnectionState, VoiceListener, VoiceParticipant, VoiceSessionMode, VoiceUser } from './voice_types';

export { DEFAULT_VOICE_SETTINGS, VOICE_SETTINGS_KEY, type VoiceInputMode, type VoiceSettings } from './voice_settings';
export { DEFAULT_ICE_SERVERS, VOICE_HEARTBEAT_MS, VOICE_SIGNAL_POLL_MS } from './voice_session_rules';
export type { VoiceChannel, VoiceConnectionState, VoiceListener, VoiceParticipant, VoiceSessionMode, VoiceUser } from './voice_types';

export type VoiceApi = Pick<
  ApiClient,
  'createVoiceSession' | 'joinVoiceChannel' | 'voiceHeartbeat' | 'sendVoiceTracks' | 'sendVoiceSignal' | 'getVoiceSignals' | 'leaveVoiceChannel'
>;

export const NO_WEBRTC_MESSAGE = 'Voice chat needs WebRTC peer connections, which this web view does not offer';

const safeMessage = (error: unknown) => logSafeMessage(messageOf(error));

export class VoiceEngine extends VoiceLocalAudio {
  private static instance: VoiceEngine | null = null;

  static getInstance(): VoiceEngine {
    VoiceEngine.instance ??= new VoiceEngine(voiceLog);
    return VoiceEngine.instance;
  }

  private connectionState: VoiceConnectionState = 'disconnected';
  private currentChannel: VoiceChannel | null = null;
  private currentUser: VoiceUser | null = null;
  private sessionMode: VoiceSessionMode = 'p2p';
  private sessionId: string | null = null;
  private sfuPeerConnection: RTCPeerConnection | null = null;
  readonly p2pPeerConnections = new Map<string, RTCPeerConnection>();
  // Candidates that came before their peer's description, by peer id, in arrival order.
  private readonly pendingIceCandidates = new Map<string, RTCIceCandidateInit[]>();
  private iceServers: RTCIceServer[] = DEFAULT_ICE_SERVERS.map((server) => ({ ...server }));
  // The heartbeat and the signal poll of the room joined, through the page's one poller.
  private loops: Poller<unknown>[] = [];
  // Every leave (and so every join, which begins with one) starts a new session. A step that
  // was awaiting while a newer one began stops there, so a second click on "join" or a leave
  // cannot be undone by the late steps of the join it overtook.
  private session = 0;

  constructor(
    log: VoiceLog,
    private readonly api: VoiceApi = apiClient,
  ) {
    super(log);
    this.loadSettings();
    this.setupSnapshotProvider();
    this.setupGlobalAudioUnlock();
  }

  // ---- listeners and state -------------------------------------------------------------

  subscribe(listener: VoiceListener): () => void {
    this.listeners.add(listener);
    listener.onConnectionStateChange?.(this.connectionState);
    listener.onParticipantsChange?.(this.participants);
    listener.onLocalSpeakingChange?.(this.isSpeaking);
    listener.onMicrophoneStatusChange?.(this.hasMicrophone);
    listener.onSettingsChange?.(this.getSettings());
    return () => {
      this.listeners.delete(listener);
    };
  }

  getConnectionState(): VoiceConnectionState {
    return this.connectionState;
  }

  getCurrentChannel(): VoiceChannel | null {
    return this.currentChannel;
  }

  getParticipants(): VoiceParticipant[] {
    return this.participants;
  }

  notifyState(state: VoiceConnectionState): void {
    this.connectionState = state;
    for (const listener of [...this.listeners]) listener.onConnectionStateChange?.(state);
  }

  notifyError(message: string): void {
    for (const listener of [...this.listeners]) listener.onError?.(message);
  }

  // Whoever drops out of the list loses their connection and voice at once.
  notifyParticipants(participants: VoiceParticipant[]): void {
    this.participants = participants;
    const present = new Set(participants.map((participant) => participant.userId));
    for (const [peerId, connection] of [...this.p2pPeerConnections]) {
      if (present.has(peerId)) continue;
      this.log.info('WebRTC_P2P', `Peer ${peerId} left the channel. Closing RTCPeerConnection and audio element.`);
      connection.close();
      this.p2pPeerConnections.delete(peerId);
      this.removeRemoteAudio(peerId);
    }
    const ownId = this.currentUser?.id;
    if (!participants.some((participant) => participant.userId !== ownId)) {
      for (const key of [...this.remoteAudioElements.keys()]) if (key.startsWith('sfu_')) this.removeRemoteAudio(key);
    }
    for (const listener of [...this.listeners]) listener.onParticipantsChange?.(participants);
  }

  // ---- joining and leaving -------------------------------------------------------------

  async joinChannel(channel: VoiceChannel, user: VoiceUser): Promise<void> {
    this.log.info('Connection', `joinChannel called for channel ${channel.id} (${channel.name}) by user ${user.id}`);
    if (this.currentChannel?.id === channel.id && this.connectionState === 'connected') {
      this.log.info('Connection', 'Already connected to this room. Skipping join.');
      return;
    }
    // Without peer connections a room of one would read "Voice Connected" and carry nothing.
    if (!hasPeerConnections()) {
      await this.failJoin(new Error(NO_WEBRTC_MESSAGE));
      return;
    }

    const leaving = this.leaveChannel();
    const session = this.session;
    const overtaken = () => session !== this.session;
    await leaving;
    if (overtaken()) return;

    this.currentChannel = channel;
    this.currentUser = user;
    this.isMuted = false;
    this.isDeafened = false;
    this.notifyState('connecting');
    try {
      await this.initLocalAudio();
      if (overtaken()) return;

      const reply = await this.api.createVoiceSession();
      if (overtaken()) return;
      this.sessionMode = sessionModeOf(reply.mode);
      this.sessionId = typeof reply.sessionId === 'string' ? reply.sessionId : null;
      this.iceServers = iceServersAfter(this.iceServers, reply.iceServers);
      this.log.info('Connection', `Voice session ${this.sessionId} in mode ${this.sessionMode} with ${this.iceServers.length} ICE servers`);

      const joined = await this.api.joinVoiceChannel(channel.id, this.sessionId);
      if (overtaken()) return;
      this.notifyParticipants(participantsOf(joined.participants));

      if (this.sessionMode === 'sfu') await this.setupSfuConnection();
      else await this.setupP2pConnections();
      if (overtaken()) return;

      this.notifyState('connected');
      this.log.info('Connection', 'Voice state transition: CONNECTED');
      this.startLoops();
    } catch (error) {
      if (overtaken()) {
        this.log.info('Connection', `A join that was overtaken by a newer join or a leave stopped: ${safeMessage(error)}`);
        return;
      }
      await this.failJoin(error);
    }
  }

  private async failJoin(error: unknown): Promise<void> {
    const message = safeMessage(error);
    this.log.error('Connection', `Failed to join voice channel: ${message}`, error instanceof Error && error.stack ? { stack: logSafeMessage(error.stack) } : undefined);
    this.notifyError(message || 'Failed to connect to voice channel');
    this.notifyState('error');
    await this.leaveChannel();
  }

  async leaveChannel(): Promise<void> {
    const session = ++this.session;
    this.log.info('Connection', 'leaveChannel called');
    this.stopLoops();
    this.stopVadDetection();

    const channel = this.currentChannel;
    if (channel) this.api.leaveVoiceChannel(channel.id).catch((error: unknown) => console.warn('Failed to leave voice channel:', error));

    this.sfuPeerConnection?.close();
    this.sfuPeerConnection = null;
    for (const connection of this.p2pPeerConnections.values()) connection.close();
    this.p2pPeerConnections.clear();
    for (const key of [...this.remoteAudioElements.keys()]) this.removeRemoteAudio(key);

    // Before the wait for the audio context, so replies still in flight find no room to act on.
    this.currentChannel = null;
    this.currentUser = null;
    this.sessionId = null;
    this.isSpeaking = false;
    this.pendingIceCandidates.clear();

    await this.releaseLocalAudio();
    // A newer leave or join reports the room itself.
    if (session !== this.session) return;
    this.notifyParticipants([]);
    this.notifyState('disconnected');
    this.log.info('Connection', 'Voice state transition: DISCONNECTED');
  }

  // ---- the forwarding unit ---------------------------------------------------------------

  private async setupSfuConnection(): Promise<void> {
    const sessionId = this.sessionId;
    if (!sessionId) return;
    const session = this.session;
    const connection = new RTCPeerConnection({ iceServers: this.iceServers, bundlePolicy: 'max-bundle' });
    this.sfuPeerConnection = connection;
    addOutboundAudio(connection, this.getOutboundAudioStream());
    connection.ontrack = (event) => {
      if (this.sfuPeerConnection !== connection) return;
      const key = `sfu_${event.track.id}`;
      const stream = streamOfTrackEvent(event);
      this.log.info('WebRTC_SFU', `Received remote track ${event.track.id}`);
      this.attachRemoteStream(key, stream);
      event.track.onunmute = () => {
        if (this.sfuPeerConnection === connection) this.attachRemoteStream(key, stream);
      };
      event.track.onmute = () => this.log.info('WebRTC_SFU', `Remote track ${event.track.id} muted`);
    };

    // The offer goes out at once, without waiting for candidates: the unit learns them itself.
    const offer = await connection.createOffer();
    if (session !== this.session) return;
    await connection.setLocalDescription(offer);
    if (session !== this.session) return;
    this.log.info('WebRTC_SFU', 'Sending SFU offer');

    try {
      const reply = await this.api.sendVoiceTracks(sessionId, { type: 'offer', sdp: offer.sdp });
      if (session !== this.session) return;
      const answer = reply.sessionDescription as RTCSessionDescriptionInit | null | undefined;
      if (!answer) {
        this.log.info('WebRTC_SFU', 'The SFU sent no answer');
        return;
      }
      await connection.setRemoteDescription(answer);
      this.log.info('WebRTC_SFU', 'SFU connection handshake complete!');
    } catch (error) {
      if (session !== this.session) return;
      // The idle connection stays open until the leave.
      this.log.warn('WebRTC_SFU', `Cloudflare Calls SFU handshake failed (${safeMessage(error)}). Falling back to P2P mesh.`);
      this.sessionMode = 'p2p';
      await this.setupP2pConnections();
    }
  }

  // ---- the mesh ------------------------------------------------------------------------

  private async setupP2pConnections(): Promise<void> {
    const channel = this.currentChannel;
    const user = this.currentUser;
    if (!channel || !user) return;
    const session = this.session;
    for (const participant of [...this.participants]) {
      if (session !== this.session) return;
      const peerId = participant.userId;
      if (peerId === user.id) continue;
      if (isInitiator(user.id, peerId)) {
        await this.getOrCreateP2pConnection(peerId, true);
      } else {
        // The lower id offers once it hears this.
        this.log.info('WebRTC_P2P', `Sending join signal to ${peerId}`);
        this.api.sendVoiceSignal(channel.id, 'join', '{}', peerId).catch(() => undefined);
      }
    }
  }

  private async getOrCreateP2pConnection(peerId: string, isInitiatorSide: boolean): Promise<RTCPeerConnection> {
    const existing = this.p2pPeerConnections.get(peerId);
    if (existing && !needsNewConnection(existing)) return existing;
    existing?.close();

    this.log.info('WebRTC_P2P', `Creating RTCPeerConnection for ${peerId} (initiator: ${isInitiatorSide})`);
    const connection = new RTCPeerConnection({ iceServers: this.iceServers });
    this.p2pPeerConnections.set(peerId, connection);
    const current = () => this.p2pPeerConnections.get(peerId) === connection;
    addOutboundAudio(connection, this.getOutboundAudioStream());

    connection.ontrack = (event) => {
      if (!current()) return;
      const stream = streamOfTrackEvent(event);
      this.log.info('WebRTC_P2P', `Received remote track from ${peerId}`);
      this.attachRemoteStream(peerId, stream);
      event.track.onunmute = () => {
        if (current()) this.attachRemoteStream(peerId, stream);
      };
      event.track.onmute = () => this.log.info('WebRTC_P2P', `Remote track from ${peerId} muted`);
    };
    connection.oniceconnectionstatechange = () => {
      this.log.info('WebRTC_ICE', `ICE connection state with ${peerId}: ${connection.iceConnectionState}`);
      if (connection.iceConnectionState !== 'failed' || !current()) return;
      this.log.warn('WebRTC_ICE', `ICE failed with ${peerId}, attempting restart...`);
      if (typeof connection.restartIce === 'function') connection.restartIce();
    };
    connection.onconnectionstatechange = () => this.log.info('WebRTC_P2P', `Connection state with ${peerId}: ${connection.connectionState}`);
    connection.onsignalingstatechange = () => this.log.debug('WebRTC_P2P', `Signaling state with ${peerId}: ${connection.signalingState}`);
    connection.onicecandidate = (event) => {
      const channel = this.currentChannel;
      if (!event.candidate || !channel || !current()) return;
      this.api
        .sendVoiceSignal(channel.id, 'ice-candidate', JSON.stringify(event.candidate.toJSON()), peerId)
        .catch((error: unknown) => this.log.warn('WebRTC_ICE', `Failed to send ICE candidate to ${peerId}: ${safeMessage(error)}`));
    };

    if (isInitiatorSide) {
      const offer = await connection.createOffer();
      if (!current()) return connection;
      await connection.setLocalDescription(offer);
      const channel = this.currentChannel;
      if (!current() || !channel) return connection;
      this.log.info('WebRTC_P2P', `Sending offer to ${peerId}`);
      try {
        await this.api.sendVoiceSignal(channel.id, 'offer', JSON.stringify({ type: offer.type, sdp: offer.sdp }), peerId);
      } catch (error) {
        this.log.error('WebRTC_P2P', `Failed to send offer signal to ${peerId}: ${safeMessage(error)}`);
      }
    }
    return connection;
  }

  private async handleIncomingSignal(signal: VoiceSignal): Promise<void> {
    const user = this.currentUser;
    const channel = this.currentChannel;
    const from = signal.fromUserId;
    if (!user || !channel || from === user.id) return;
    const type = signalTypeOf(signal);
    this.log.info('Signaling', `Received voice signal '${type}' from user ${from}`);
    try {
      if (type === 'join') {
        if (isInitiator(user.id, from)) await this.getOrCreateP2pConnection(from, true);
      } else if (type === 'offer') {
        const offer = readSignalPayload(signal.payload) as RTCSessionDescriptionInit;
        const connection = await this.getOrCreateP2pConnection(from, false);
        await connection.setRemoteDescription(offer);
        await this.addQueuedCandidates(from, connection);
        const answer = await connection.createAnswer();
        await connection.setLocalDescription(answer);
        if (this.p2pPeerConnections.get(from) !== connection) return;
        this.log.info('Signaling', `Sending answer to ${from}`);
        try {
          await this.api.sendVoiceSignal(channel.id, 'answer', JSON.stringify({ type: answer.type, sdp: answer.sdp }), from);
        } catch (error) {
          this.log.error('Signaling', `Failed to send answer signal to ${from}: ${safeMessage(error)}`);
        }
      } else if (type === 'answer') {
        const answer = readSignalPayload(signal.payload) as RTCSessionDescriptionInit;
        const connection = this.p2pPeerConnections.get(from);
        if (!connection) {
          this.log.warn('Signaling', `Received answer from user ${from} but no peer connection exists!`);
          return;
        }
        await connection.setRemoteDescription(answer);
        await this.addQueuedCandidates(from, connection);
      } else if (type === 'ice-candidate') {
        const candidate = readSignalPayload(signal.payload) as RTCIceCandidateInit;
        const connection = this.p2pPeerConnections.get(from);
        if (connection?.remoteDescription) {
          await connection.addIceCandidate(candidate);
        } else {
          const queue = this.pendingIceCandidates.get(from) ?? [];
          queue.push(candidate);
          this.pendingIceCandidates.set(from, queue);
        }
      }
    } catch (error) {
      this.log.error('Signaling', `Error processing signal '${type}' from ${from}: ${safeMessage(error)}`);
    }
  }

  private async addQueuedCandidates(peerId: string, connection: RTCPeerConnection): Promise<void> {
    const queued = this.pendingIceCandidates.get(peerId) ?? [];
    this.pendingIceCandidates.delete(peerId);
    if (queued.length > 0) this.log.info('Signaling', `Adding ${queued.length} queued ICE candidates from ${peerId}`);
    for (const candidate of queued) {
      try {
        await connection.addIceCandidate(candidate);
      } catch (error) {
        this.log.warn('Signaling', `Failed to add queued candidate: ${safeMessage(error)}`);
      }
    }
  }

  // ---- heartbeat and signal loops ------------------------------------------------------

  private startLoops(): void {
    this.stopLoops();
    const session = this.session;
    const loop = (intervalMs: number, poll: (signal: AbortSignal) => Promise<unknown>) => new Poller<unknown>({ intervalMs, poll, take: () => undefined });
    this.loops.push(loop(VOICE_HEARTBEAT_MS, (signal) => this.heartbeat(session, signal)));
    if (this.sessionMode === 'p2p') this.loops.push(loop(VOICE_SIGNAL_POLL_MS, (signal) => this.pollSignals(session, signal)));
    for (const poller of this.loops) poller.start();
  }

  private stopLoops(): void {
    for (const poller of this.loops) poller.stop();
    this.loops = [];
  }

  // Presence and the room's list at once; the initiator of each pair also mends its side of
  // the mesh here. A failed heartbeat keeps the list and rejects, so that the loop backs off.
  private async heartbeat(session: number, signal: AbortSignal): Promise<void> {
    const channel = this.currentChannel;
    if (!channel) return;
    let reply;
    try {
      reply = await this.api.voiceHeartbeat(channel.id, this.currentFlags(), { strict: true, signal });
    } catch (error) {
      if (!signal.aborted) this.log.warn('Heartbeat', `Voice heartbeat failed: ${safeMessage(error)}`);
      throw error;
    }
    if (session !== this.session) return;
    try {
      this.notifyParticipants(participantsOf(reply));
      const user = this.currentUser;
      if (this.sessionMode !== 'p2p' || !user) return;
      for (const participant of [...this.participants]) {
        const peerId = participant.userId;
        const connection = this.p2pPeerConnections.get(peerId);
        if (peerId === user.id || !needsNewConnection(connection)) continue;
        this.log.info('Heartbeat', `No healthy connection to ${peerId} (${connection ? connection.connectionState : 'none'})`);
        if (isInitiator(user.id, peerId)) await this.getOrCreateP2pConnection(peerId, true);
        if (session !== this.session) return;
      }
    } catch (error) {
      this.log.warn('Heartbeat', `Voice heartbeat failed: ${safeMessage(error)}`);
    }
  }

  private async pollSignals(session: number, signal: AbortSignal): Promise<void> {
    const channel = this.currentChannel;
    if (!channel || !this.currentUser) return;
    let signals: VoiceSignal[];
    try {
      signals = await this.api.getVoiceSignals(channel.id, { strict: true, signal });
    } catch (error) {
      if (!signal.aborted) this.log.warn('Signaling', `Voice signal poll failed: ${safeMessage(error)}`);
      throw error;
    }
    try {
      for (const incoming of signals) {
        if (session !== this.session) return;
        await this.handleIncomingSignal(incoming);
      }
    } catch (error) {
      this.log.warn('Signaling', `Voice signal poll failed: ${safeMessage(error)}`);
    }
  }

  private currentFlags() {
    return { isMuted: this.isMuted, isDeafened: this.isDeafened, isSpeaking: this.isSpeaking };
  }

  // The room hears of mute and deafen now, not at the next heartbeat.
  sendImmediateHeartbeat(): void {
    const channel = this.currentChannel;
    if (!channel) return;
    this.api.voiceHeartbeat(channel.id, this.currentFlags()).catch((error: unknown) => console.warn('Immediate voice heartbeat failed:', error));
  }

  // ---- remote voices and the microphone track --------------------------------------------

  private attachRemoteStream(key: string, stream: MediaStream): void {
    let element = this.remoteAudioElements.get(key);
    if (!element) {
      element = createRemoteAudioElement(key);
      this.remoteAudioElements.set(key, element);
      this.log.info('RemoteAudio', `Created audio element for ${key}`);
    }
    const output = this.settings.outputDeviceId;
    if (output && output !== 'default') setElementSink(key, element, output, this.log);
    element.volume = remoteVolume(this.volumeFactorFor(key), this.settings.outputVolume);
    element.muted = this.isDeafened;
    if (element.srcObject !== stream) element.srcObject = stream;
    startRemoteAudio(key, element, this.log);
  }

  private removeRemoteAudio(key: string): void {
    const element = this.remoteAudioElements.get(key);
    if (!element) return;
    removeRemoteAudioElement(element);
    this.remoteAudioElements.delete(key);
  }

  // A new microphone (or none) replaces the sent track in place; no renegotiation follows.
  async updatePeerConnectionTracks(): Promise<void> {
    const outbound = this.getOutboundAudioStream();
    const track = outbound?.getAudioTracks()[0] ?? null;
    const targets: [string | null, RTCPeerConnection][] = [];
    if (this.sfuPeerConnection && this.sfuPeerConnection.connectionState !== 'closed') targets.push([null, this.sfuPeerConnection]);
    for (const [peerId, connection] of this.p2pPeerConnections) if (connection.connectionState !== 'closed') targets.push([peerId, connection]);
    for (const [peerId, connection] of targets) {
      const sender = audioSenderOf(connection);
      if (sender) {
        try {
          await sender.replaceTrack(track);
        } catch (error) {
          if (peerId === null) this.log.error('WebRTC_SFU', `replaceTrack FAILED on SFU: ${safeMessage(error)}`);
          else this.log.error('WebRTC_P2P', `replaceTrack FAILED for user ${peerId}: ${safeMessage(error)}`);
        }
      } else if (track && outbound) {
        connection.addTrack(track, outbound);
      }
    }
  }

  private setupSnapshotProvider(): void {
    this.log.setSnapshotProvider(() => ({
      connectionState: this.connectionState,
      currentChannel: this.currentChannel ? { id: this.currentChannel.id, name: this.currentChannel.name } : null,
      currentUser: this.currentUser ? { id: this.currentUser.id, displayName: this.currentUser.displayName } : null,
      sessionMode: this.sessionMode,
      sessionId: this.sessionId,
      isMuted: this.isMuted,
      isDeafened: this.isDeafened,
      isSpeaking: this.isSpeaking,
      hasMicrophone: this.hasMicrophone,
      participantsCount: this.participants.length,
      participants: this.participants,
      settings: this.settings,
      audioContext: describeAudioContext(this.audioContext),
      localStream: describeStream(this.localStream),
      p2pConnections: describePeerConnections(this.p2pPeerConnections),
      remoteAudioElements: describeAudioElements(this.remoteAudioElements),
    }));
  }
}

export const voiceEngine: VoiceEngine = VoiceEngine.getInstance();
