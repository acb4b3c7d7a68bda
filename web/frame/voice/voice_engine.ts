// The page's one voice engine. It composes three parts and hands each what it needs: the local
// audio (voice_local_audio.ts: microphone, mute, deafen, push-to-talk, remote players), the
// session with the web API (voice_session.ts: join, leave, heartbeat, signal poll) and the
// WebRTC peers (voice_peers.ts: the forwarding unit or the mesh). The page talks to it alone.
import { apiClient } from '../api/client';
import { VoiceLocalAudio } from './voice_local_audio';
import { voiceLog, type VoiceLog } from './voice_log';
import { VoicePeers } from './voice_peers';
import { VoiceSession, type VoiceApi } from './voice_session';
import type { VoiceSettings } from './voice_settings';
import { describeAudioElements, describePeerConnections } from './voice_snapshot';
import type { VoiceChannel, VoiceConnectionState, VoiceListener, VoiceParticipant, VoiceRoom, VoiceUser } from './voice_types';

export { DEFAULT_VOICE_SETTINGS, VOICE_SETTINGS_KEY, type VoiceInputMode, type VoiceSettings } from './voice_settings';
export { DEFAULT_ICE_SERVERS } from './voice_session_rules';
export { NO_WEBRTC_MESSAGE, type VoiceApi } from './voice_session';
export type { VoiceChannel, VoiceConnectionState, VoiceListener, VoiceParticipant, VoiceUser } from './voice_types';

export class VoiceEngine {
  private static instance: VoiceEngine | null = null;

  static getInstance(): VoiceEngine {
    VoiceEngine.instance ??= new VoiceEngine(voiceLog);
    return VoiceEngine.instance;
  }

  private readonly listeners = new Set<VoiceListener>();
  private readonly room: VoiceRoom = { channel: null, user: null, mode: 'p2p', sessionId: null, participants: [], generation: 0 };
  private readonly audio: VoiceLocalAudio;
  private readonly peers: VoicePeers;
  private readonly session: VoiceSession;
  // Hidden players of remote voices, by user id or "sfu_" + track id.
  readonly remoteAudioElements: Map<string, HTMLAudioElement>;
  readonly p2pPeerConnections: Map<string, RTCPeerConnection>;

  constructor(
    private readonly log: VoiceLog,
    api: VoiceApi = apiClient,
  ) {
    // Through the engine's own methods, so that what the page (or a test) puts there is heard.
    this.audio = new VoiceLocalAudio(log, {
      listeners: this.listeners,
      participants: () => this.room.participants,
      updatePeerTracks: () => this.updatePeerConnectionTracks(),
      sendImmediateHeartbeat: () => this.sendImmediateHeartbeat(),
    });
    this.peers = new VoicePeers(log, api, this.audio, this.room);
    this.session = new VoiceSession(log, api, this.audio, this.peers, this.room, this.listeners);
    this.remoteAudioElements = this.audio.remoteAudioElements;
    this.p2pPeerConnections = this.peers.p2pPeerConnections;
    this.audio.loadSettings();
    this.setupSnapshotProvider();
    this.audio.setupGlobalAudioUnlock();
  }

  // ---- listeners and state -------------------------------------------------------------

  subscribe(listener: VoiceListener): () => void {
    this.listeners.add(listener);
    listener.onConnectionStateChange?.(this.session.state);
    listener.onParticipantsChange?.(this.room.participants);
    listener.onLocalSpeakingChange?.(this.audio.getIsSpeaking());
    listener.onMicrophoneStatusChange?.(this.audio.getHasMicrophone());
    listener.onSettingsChange?.(this.audio.getSettings());
    return () => {
      this.listeners.delete(listener);
    };
  }

  getConnectionState(): VoiceConnectionState {
    return this.session.state;
  }

  getCurrentChannel(): VoiceChannel | null {
    return this.room.channel;
  }

  getParticipants(): VoiceParticipant[] {
    return this.room.participants;
  }

  notifyState(state: VoiceConnectionState): void {
    this.session.notifyState(state);
  }

  notifyError(message: string): void {
    this.session.notifyError(message);
  }

  notifyParticipants(participants: VoiceParticipant[]): void {
    this.session.notifyParticipants(participants);
  }

  notifySpeaking(speaking: boolean): void {
    this.audio.notifySpeaking(speaking);
  }

  notifyVolume(level: number): void {
    this.audio.notifyVolume(level);
  }

  notifyMicrophone(available: boolean): void {
    this.audio.notifyMicrophone(available);
  }

  // ---- the session -----------------------------------------------------------------------

  joinChannel(channel: VoiceChannel, user: VoiceUser): Promise<void> {
    return this.session.joinChannel(channel, user);
  }

  leaveChannel(): Promise<void> {
    return this.session.leaveChannel();
  }

  sendImmediateHeartbeat(): void {
    this.session.sendImmediateHeartbeat();
  }

  updatePeerConnectionTracks(): Promise<void> {
    return this.peers.updatePeerConnectionTracks();
  }

  // ---- the local audio -------------------------------------------------------------------

  getIsMuted(): boolean {
    return this.audio.getIsMuted();
  }

  getIsDeafened(): boolean {
    return this.audio.getIsDeafened();
  }

  getIsSpeaking(): boolean {
    return this.audio.getIsSpeaking();
  }

  getHasMicrophone(): boolean {
    return this.audio.getHasMicrophone();
  }

  getSettings(): VoiceSettings {
    return this.audio.getSettings();
  }

  loadSettings(): void {
    this.audio.loadSettings();
  }

  saveSettings(): void {
    this.audio.saveSettings();
  }

  updateSettings(changes: Partial<VoiceSettings>): void {
    this.audio.updateSettings(changes);
  }

  toggleMute(): void {
    this.audio.toggleMute();
  }

  setMuted(muted: boolean): void {
    this.audio.setMuted(muted);
  }

  toggleDeafen(): void {
    this.audio.toggleDeafen();
  }

  setPttActive(active: boolean): void {
    if (this.audio.setPttActive(active)) this.applyAudioTrackStates();
  }

  setUserVolume(userId: string, factor: number): void {
    this.audio.setUserVolume(userId, factor);
  }

  applyAudioTrackStates(): void {
    this.audio.applyAudioTrackStates();
  }

  getOutboundAudioStream(): MediaStream | null {
    return this.audio.getOutboundAudioStream();
  }

  // The raw microphone capture, as the browser tests look at it after a leave.
  get localStream(): MediaStream | null {
    return this.audio.getLocalStream();
  }

  initLocalAudio(): Promise<void> {
    return this.audio.initLocalAudio();
  }

  startVadDetection(): void {
    this.audio.startVadDetection();
  }

  stopVadDetection(): void {
    this.audio.stopVadDetection();
  }

  ensureAudioContext(): AudioContext | null {
    return this.audio.ensureAudioContext();
  }

  setupGlobalAudioUnlock(): void {
    this.audio.setupGlobalAudioUnlock();
  }

  private setupSnapshotProvider(): void {
    this.log.setSnapshotProvider(() => {
      const flags = this.audio.flags();
      const capture = this.audio.describeCapture();
      return {
        connectionState: this.session.state,
        currentChannel: this.room.channel ? { id: this.room.channel.id, name: this.room.channel.name } : null,
        currentUser: this.room.user ? { id: this.room.user.id, displayName: this.room.user.displayName } : null,
        sessionMode: this.room.mode,
        sessionId: this.room.sessionId,
        isMuted: flags.isMuted,
        isDeafened: flags.isDeafened,
        isSpeaking: flags.isSpeaking,
        hasMicrophone: this.audio.getHasMicrophone(),
        participantsCount: this.room.participants.length,
        participants: this.room.participants,
        settings: this.audio.getSettings(),
        audioContext: capture.audioContext,
        localStream: capture.localStream,
        p2pConnections: describePeerConnections(this.p2pPeerConnections),
        remoteAudioElements: describeAudioElements(this.remoteAudioElements),
      };
    });
  }
}

export const voiceEngine: VoiceEngine = VoiceEngine.getInstance();
