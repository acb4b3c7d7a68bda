// A voice session with the web API: joining and leaving a room, the heartbeat that is both
// presence and the room's participant list, and the poll of mesh signals. The connections
// themselves are the peers' (voice_peers.ts), the microphone the local audio's.
import type { ApiClient } from '../api/client';
import type { VoiceSignal } from '../api/records_social';
import { Poller } from '../polling/poller';
import type { VoiceLocalAudio } from './voice_local_audio';
import type { VoiceLog } from './voice_log';
import { hasPeerConnections, type VoicePeers } from './voice_peers';
import { messageOf } from './voice_playback';
import { iceServersAfter, isInitiator, logSafeMessage, needsNewConnection, VOICE_HEARTBEAT_MS, VOICE_SIGNAL_POLL_MS } from './voice_session_rules';
import type { VoiceChannel, VoiceConnectionState, VoiceListener, VoiceParticipant, VoiceRoom, VoiceUser } from './voice_types';

export type VoiceApi = Pick<
  ApiClient,
  'createVoiceSession' | 'joinVoiceChannel' | 'voiceHeartbeat' | 'sendVoiceTracks' | 'sendVoiceSignal' | 'getVoiceSignals' | 'leaveVoiceChannel'
>;

export const NO_WEBRTC_MESSAGE = 'Voice chat needs WebRTC peer connections, which this web view does not offer';

// What the session needs of the local audio.
export type SessionAudio = Pick<VoiceLocalAudio, 'initLocalAudio' | 'releaseLocalAudio' | 'stopVadDetection' | 'flags' | 'clearMuteAndDeafen' | 'clearSpeaking'>;

const safeMessage = (error: unknown) => logSafeMessage(messageOf(error));

export class VoiceSession {
  private connectionState: VoiceConnectionState = 'disconnected';
  // The heartbeat and the signal poll of the room joined, through the page's one poller.
  private loops: Poller<unknown>[] = [];

  constructor(
    private readonly log: VoiceLog,
    private readonly api: VoiceApi,
    private readonly audio: SessionAudio,
    private readonly peers: VoicePeers,
    private readonly room: VoiceRoom,
    private readonly listeners: ReadonlySet<VoiceListener>,
  ) {}

  get state(): VoiceConnectionState {
    return this.connectionState;
  }

  notifyState(state: VoiceConnectionState): void {
    this.connectionState = state;
    for (const listener of [...this.listeners]) listener.onConnectionStateChange?.(state);
  }

  notifyError(message: string): void {
    for (const listener of [...this.listeners]) listener.onError?.(message);
  }

  notifyParticipants(participants: VoiceParticipant[]): void {
    this.room.participants = participants;
    this.peers.keepOnly(participants);
    for (const listener of [...this.listeners]) listener.onParticipantsChange?.(participants);
  }

  // ---- joining and leaving -------------------------------------------------------------

  async joinChannel(channel: VoiceChannel, user: VoiceUser): Promise<void> {
    this.log.info('Connection', `joinChannel called for channel ${channel.id} (${channel.name}) by user ${user.id}`);
    if (this.room.channel?.id === channel.id && this.connectionState === 'connected') {
      this.log.info('Connection', 'Already connected to this room. Skipping join.');
      return;
    }
    // Without peer connections a room of one would read "Voice Connected" and carry nothing.
    if (!hasPeerConnections()) {
      await this.failJoin(new Error(NO_WEBRTC_MESSAGE));
      return;
    }

    const leaving = this.leaveChannel();
    const session = this.room.generation;
    const overtaken = () => session !== this.room.generation;
    await leaving;
    if (overtaken()) return;

    this.room.channel = channel;
    this.room.user = user;
    this.audio.clearMuteAndDeafen();
    this.notifyState('connecting');
    try {
      await this.audio.initLocalAudio();
      if (overtaken()) return;

      const reply = await this.api.createVoiceSession();
      if (overtaken()) return;
      this.room.mode = reply.mode;
      this.room.sessionId = reply.sessionId ?? null;
      this.peers.iceServers = iceServersAfter(this.peers.iceServers, reply.iceServers);
      this.log.info('Connection', `Voice session ${this.room.sessionId} in mode ${this.room.mode} with ${this.peers.iceServers.length} ICE servers`);

      const joined = await this.api.joinVoiceChannel(channel.id, this.room.sessionId);
      if (overtaken()) return;
      this.notifyParticipants(joined.participants);

      if (this.room.mode === 'sfu') await this.peers.setupSfuConnection();
      else await this.peers.setupP2pConnections();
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
    const session = ++this.room.generation;
    this.log.info('Connection', 'leaveChannel called');
    this.stopLoops();
    this.audio.stopVadDetection();

    const channel = this.room.channel;
    if (channel) this.api.leaveVoiceChannel(channel.id).catch((error: unknown) => console.warn('Failed to leave voice channel:', error));

    this.peers.closeAll();

    // Before the wait for the audio context, so replies still in flight find no room to act on.
    this.room.channel = null;
    this.room.user = null;
    this.room.sessionId = null;
    this.audio.clearSpeaking();

    await this.audio.releaseLocalAudio();
    // A newer leave or join reports the room itself.
    if (session !== this.room.generation) return;
    this.notifyParticipants([]);
    this.notifyState('disconnected');
    this.log.info('Connection', 'Voice state transition: DISCONNECTED');
  }

  // ---- heartbeat and signal loops ------------------------------------------------------

  private startLoops(): void {
    this.stopLoops();
    const session = this.room.generation;
    const loop = (intervalMs: number, poll: (signal: AbortSignal) => Promise<unknown>) => new Poller<unknown>({ intervalMs, poll, take: () => undefined });
    this.loops.push(loop(VOICE_HEARTBEAT_MS, (signal) => this.heartbeat(session, signal)));
    if (this.room.mode === 'p2p') this.loops.push(loop(VOICE_SIGNAL_POLL_MS, (signal) => this.pollSignals(session, signal)));
    for (const poller of this.loops) poller.start();
  }

  private stopLoops(): void {
    for (const poller of this.loops) poller.stop();
    this.loops = [];
  }

  // Presence and the room's list at once; the initiator of each pair also mends its side of
  // the mesh here. A failed heartbeat keeps the list and rejects, so that the loop backs off.
  private async heartbeat(session: number, signal: AbortSignal): Promise<void> {
    const channel = this.room.channel;
    if (!channel) return;
    let reply;
    try {
      reply = await this.api.voiceHeartbeat(channel.id, this.audio.flags(), { strict: true, signal });
    } catch (error) {
      if (!signal.aborted) this.log.warn('Heartbeat', `Voice heartbeat failed: ${safeMessage(error)}`);
      throw error;
    }
    if (session !== this.room.generation) return;
    try {
      this.notifyParticipants(reply);
      const user = this.room.user;
      if (this.room.mode !== 'p2p' || !user) return;
      for (const participant of [...this.room.participants]) {
        const peerId = participant.userId;
        const connection = this.peers.p2pPeerConnections.get(peerId);
        if (peerId === user.id || !needsNewConnection(connection)) continue;
        this.log.info('Heartbeat', `No healthy connection to ${peerId} (${connection ? connection.connectionState : 'none'})`);
        if (isInitiator(user.id, peerId)) await this.peers.getOrCreateP2pConnection(peerId, true);
        if (session !== this.room.generation) return;
      }
    } catch (error) {
      this.log.warn('Heartbeat', `Voice heartbeat failed: ${safeMessage(error)}`);
    }
  }

  private async pollSignals(session: number, signal: AbortSignal): Promise<void> {
    const channel = this.room.channel;
    if (!channel || !this.room.user) return;
    let signals: VoiceSignal[];
    try {
      signals = await this.api.getVoiceSignals(channel.id, { strict: true, signal });
    } catch (error) {
      if (!signal.aborted) this.log.warn('Signaling', `Voice signal poll failed: ${safeMessage(error)}`);
      throw error;
    }
    try {
      for (const incoming of signals) {
        if (session !== this.room.generation) return;
        await this.peers.handleIncomingSignal(incoming);
      }
    } catch (error) {
      this.log.warn('Signaling', `Voice signal poll failed: ${safeMessage(error)}`);
    }
  }

  // The room hears of mute and deafen now, not at the next heartbeat.
  sendImmediateHeartbeat(): void {
    const channel = this.room.channel;
    if (!channel) return;
    this.api.voiceHeartbeat(channel.id, this.audio.flags()).catch((error: unknown) => console.warn('Immediate voice heartbeat failed:', error));
  }
}
