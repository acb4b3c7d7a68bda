// The local audio side of the voice engine: the settings, microphone capture through a Web
// Audio graph, the voice activity measure behind the speaking indicator, mute, deafen and
// push-to-talk, and the players, volumes and output device of remote voices. The engine
// (voice_engine.ts) owns one and links it to the peers and the room these controls reach.
import { pageStorage } from '../storage/page_storage';
import { captureConstraints, remoteVolume, shouldTransmit, VAD_TICK_MS } from './voice_audio_rules';
import { audioContextConstructor, audioTracks, connectCaptureGraph, logInputDevices, stopTracks, watchLocalTrack } from './voice_graph';
import type { VoiceLog } from './voice_log';
import { DEFAULT_VOICE_SETTINGS, readVoiceSettings, writeVoiceSettings, type VoiceSettings } from './voice_settings';
import { createRemoteAudioElement, errorName, messageOf, removeRemoteAudioElement, setContextSink, setElementSink, startRemoteAudio, unlockAudio } from './voice_playback';
import { describeAudioContext, describeStream } from './voice_snapshot';
import type { VoiceListener, VoiceParticipant } from './voice_types';
import { createVadTick } from './voice_vad';

// What the local audio reaches outside itself.
export interface LocalAudioLinks {
  // Who hears of the speaking state, the level, the microphone and the settings.
  readonly listeners: ReadonlySet<VoiceListener>;
  // The room as the web API last reported it; forwarded voices find their user's volume here.
  participants(): readonly VoiceParticipant[];
  // The peers take a new microphone track.
  updatePeerTracks(): Promise<void>;
  // The room hears of mute and deafen at once.
  sendImmediateHeartbeat(): void;
}

export class VoiceLocalAudio {
  // Hidden players of remote voices, by user id or "sfu_" + track id.
  readonly remoteAudioElements = new Map<string, HTMLAudioElement>();

  private settings: VoiceSettings = { ...DEFAULT_VOICE_SETTINGS };
  private audioContext: AudioContext | null = null;
  private localStream: MediaStream | null = null;
  private localProcessedStream: MediaStream | null = null;
  private localSourceNode: MediaStreamAudioSourceNode | null = null;
  private localAnalyser: AnalyserNode | null = null;
  private localGainNode: GainNode | null = null;
  private vadInterval: ReturnType<typeof setInterval> | null = null;
  private isMuted = false;
  private isDeafened = false;
  private wasMutedBeforeDeafen = false;
  private isSpeaking = false;
  private isPttActive = false;
  private hasMicrophone = true;
  // Volume factors by user id or element key; a missing entry counts as 1.
  private readonly userVolumes = new Map<string, number>();
  // Counts microphone starts and releases, so a capture that resolves after a newer start or a
  // release began is stopped instead of replacing what that newer step made.
  private captureGeneration = 0;
  private audioUnlockInstalled = false;

  constructor(
    private readonly log: VoiceLog,
    private readonly links: LocalAudioLinks,
  ) {}

  // The flags a heartbeat reports.
  flags(): { isMuted: boolean; isDeafened: boolean; isSpeaking: boolean } {
    return { isMuted: this.isMuted, isDeafened: this.isDeafened, isSpeaking: this.isSpeaking };
  }

  // A join starts unmuted and undeafened.
  clearMuteAndDeafen(): void {
    this.isMuted = false;
    this.isDeafened = false;
  }

  // A leave ends the speaking indicator without telling anyone: the room is gone.
  clearSpeaking(): void {
    this.isSpeaking = false;
  }

  // The capture side of the log's snapshot.
  describeCapture(): { audioContext: unknown; localStream: unknown } {
    return { audioContext: describeAudioContext(this.audioContext), localStream: describeStream(this.localStream) };
  }

  getIsMuted(): boolean {
    return this.isMuted;
  }

  getIsDeafened(): boolean {
    return this.isDeafened;
  }

  getIsSpeaking(): boolean {
    return this.isSpeaking;
  }

  getHasMicrophone(): boolean {
    return this.hasMicrophone;
  }

  notifySpeaking(speaking: boolean): void {
    if (speaking === this.isSpeaking) return;
    this.isSpeaking = speaking;
    for (const listener of [...this.links.listeners]) listener.onLocalSpeakingChange?.(speaking);
  }

  notifyVolume(level: number): void {
    for (const listener of [...this.links.listeners]) listener.onLocalVolumeChange?.(level);
  }

  notifyMicrophone(available: boolean): void {
    this.hasMicrophone = available;
    for (const listener of [...this.links.listeners]) listener.onMicrophoneStatusChange?.(available);
  }

  // ---- settings --------------------------------------------------------------------------

  getSettings(): VoiceSettings {
    return { ...this.settings };
  }

  loadSettings(): void {
    this.settings = readVoiceSettings(pageStorage);
  }

  saveSettings(): void {
    writeVoiceSettings(pageStorage, this.settings);
  }

  updateSettings(changes: Partial<VoiceSettings>): void {
    this.log.info('Settings', 'updateSettings called with changes:', changes);
    this.settings = { ...this.settings, ...changes };
    this.saveSettings();

    // A mode change gates the microphone at once: switching to push-to-talk must stop an open
    // microphone now, not at the next mute or key press. A held key is forgotten with the old
    // mode's key listeners; left set, it would transmit without the key once the mode returns.
    if (changes.inputMode !== undefined) {
      this.isPttActive = false;
      this.applyAudioTrackStates();
    }

    const captureChanged = Boolean(changes.inputDeviceId) || changes.echoCancellation !== undefined || changes.noiseSuppression !== undefined;
    if (this.localStream && captureChanged) {
      this.log.info('Settings', 'Capture settings changed, restarting the microphone');
      this.initLocalAudio().catch((error: unknown) => this.log.error('Settings', `initLocalAudio on setting change failed: ${messageOf(error)}`));
    }

    if (changes.outputVolume !== undefined) {
      for (const [key, element] of this.remoteAudioElements) element.volume = remoteVolume(this.volumeFactorFor(key), this.settings.outputVolume);
    }

    if (changes.outputDeviceId) this.switchOutputDevice(changes.outputDeviceId);

    if (changes.inputVolume !== undefined && this.localGainNode) this.localGainNode.gain.value = changes.inputVolume / 100;

    const shown = this.getSettings();
    for (const listener of [...this.links.listeners]) listener.onSettingsChange?.(shown);
  }

  private switchOutputDevice(deviceId: string): void {
    setContextSink(this.audioContext, deviceId, this.log);
    for (const [key, element] of this.remoteAudioElements) setElementSink(key, element, deviceId, this.log);
  }

  // ---- mute, deafen, push-to-talk and volumes ----------------------------------------------

  toggleMute(): void {
    if (!this.hasMicrophone) {
      this.log.info('Controls', 'toggleMute ignored: no microphone (listen only)');
      return;
    }
    this.setMuted(!this.isMuted);
  }

  setMuted(muted: boolean): void {
    this.log.info('Controls', `setMuted: ${muted}`);
    this.isMuted = muted;
    if (!muted) this.isDeafened = false;
    this.applyAudioTrackStates();
    this.links.sendImmediateHeartbeat();
  }

  toggleDeafen(): void {
    if (this.isDeafened) {
      this.isDeafened = false;
      this.isMuted = this.wasMutedBeforeDeafen;
    } else {
      this.wasMutedBeforeDeafen = this.isMuted;
      this.isDeafened = true;
      this.isMuted = true;
    }
    this.log.info('Controls', `toggleDeafen: deafened=${this.isDeafened}, muted=${this.isMuted}`);
    this.applyAudioTrackStates();
    this.links.sendImmediateHeartbeat();
  }

  // Answers whether the key changed the gate, which then wants a gating pass from the caller.
  setPttActive(active: boolean): boolean {
    if (this.settings.inputMode !== 'push_to_talk') return false;
    // A held key repeats its key-down many times a second; only a change is worth a gating pass
    // and its log line, which would otherwise push everything else out of the log.
    if (active === this.isPttActive) return false;
    this.isPttActive = active;
    return true;
  }

  setUserVolume(userId: string, factor: number): void {
    this.log.info('Controls', `setUserVolume: ${userId} -> ${factor}`);
    this.userVolumes.set(userId, factor);
    if (this.isDeafened) return;
    const volume = remoteVolume(factor, this.settings.outputVolume);
    const own = this.remoteAudioElements.get(userId);
    if (own) own.volume = volume;
    const trackId = this.links.participants().find((participant) => participant.userId === userId)?.trackId;
    const forwarded = trackId ? this.remoteAudioElements.get(`sfu_${trackId}`) : undefined;
    if (forwarded) forwarded.volume = volume;
  }

  // A forwarded voice's element is keyed by its track, but the user sets the volume by user id;
  // without that fallback the next gating pass would play the voice at full volume again.
  private volumeFactorFor(key: string): number {
    const own = this.userVolumes.get(key);
    if (own !== undefined) return own;
    if (key.startsWith('sfu_')) {
      const trackId = key.slice('sfu_'.length);
      const owner = this.links.participants().find((participant) => participant.trackId === trackId);
      const factor = owner ? this.userVolumes.get(owner.userId) : undefined;
      if (factor !== undefined) return factor;
    }
    return 1;
  }

  applyAudioTrackStates(): void {
    const transmit = shouldTransmit({ isMuted: this.isMuted, isDeafened: this.isDeafened, isPttActive: this.isPttActive }, this.settings.inputMode);
    const outbound = this.getOutboundAudioStream();
    const tracks = [...audioTracks(this.localStream), ...audioTracks(this.localProcessedStream)];
    // Only the stream that is sent is gated. The raw capture also feeds the level meter, and a
    // disabled track delivers silence, so it stays on while the processed stream is the one sent.
    for (const track of audioTracks(outbound)) track.enabled = transmit;
    if (outbound !== this.localStream) for (const track of audioTracks(this.localStream)) track.enabled = true;
    this.log.info(
      'Controls',
      `applyAudioTrackStates: shouldTransmit=${transmit} (muted=${this.isMuted}, deafened=${this.isDeafened}, mode=${this.settings.inputMode}, pttActive=${this.isPttActive}, tracks=${tracks.length})`,
    );
    for (const [key, element] of this.remoteAudioElements) {
      if (this.isDeafened) {
        element.muted = true;
      } else {
        element.muted = false;
        element.volume = remoteVolume(this.volumeFactorFor(key), this.settings.outputVolume);
      }
    }
  }

  // ---- microphone ----------------------------------------------------------------------

  // The raw capture, before the graph.
  getLocalStream(): MediaStream | null {
    return this.localStream;
  }

  getOutboundAudioStream(): MediaStream | null {
    return audioTracks(this.localProcessedStream).length > 0 ? this.localProcessedStream : this.localStream;
  }

  async initLocalAudio(): Promise<void> {
    this.log.info('LocalAudio', `Initializing local audio (input device: ${this.settings.inputDeviceId})`);
    const generation = ++this.captureGeneration;
    this.stopVadDetection();
    stopTracks(this.localStream);
    stopTracks(this.localProcessedStream);
    this.localStream = null;
    this.localProcessedStream = null;
    this.ensureAudioContext();

    const media = typeof navigator === 'undefined' ? undefined : (navigator.mediaDevices as MediaDevices | undefined);
    if (typeof media?.getUserMedia !== 'function') {
      this.log.error('LocalAudio', 'getUserMedia is NOT supported in this environment');
      await this.continueListenOnly();
      return;
    }

    await logInputDevices(media, this.log);

    let stream: MediaStream;
    try {
      stream = await media.getUserMedia(captureConstraints(this.settings));
    } catch (error) {
      if (generation !== this.captureGeneration) return;
      this.log.error('LocalAudio', `getUserMedia FAILED: ${errorName(error)} - ${messageOf(error)}`);
      await this.continueListenOnly();
      return;
    }
    if (generation !== this.captureGeneration) {
      stopTracks(stream);
      return;
    }

    this.localStream = stream;
    const track = stream.getAudioTracks()[0];
    if (track) watchLocalTrack(track, this.log);
    this.isMuted = false;
    this.isDeafened = false;
    // After the flags: a listener reads them back when it hears of the microphone.
    this.notifyMicrophone(true);

    if (this.audioContext) this.buildLocalGraph(this.audioContext, stream);

    this.applyAudioTrackStates();
    await this.links.updatePeerTracks();
  }

  // Without a microphone the user stays in voice and only listens.
  private async continueListenOnly(): Promise<void> {
    this.localStream = null;
    this.localProcessedStream = null;
    this.isMuted = true;
    this.isSpeaking = false;
    // After the flags: a listener reads them back when it hears of the microphone.
    this.notifyMicrophone(false);
    this.notifyVolume(0);
    await this.links.updatePeerTracks();
  }

  private buildLocalGraph(context: AudioContext, stream: MediaStream): void {
    try {
      this.localSourceNode?.disconnect();
      this.localGainNode?.disconnect();
      this.localSourceNode = null;
      this.localGainNode = null;
      this.localAnalyser = null;
      const graph = connectCaptureGraph(context, stream, this.settings.inputVolume);
      this.localSourceNode = graph.source;
      this.localGainNode = graph.gain;
      this.localAnalyser = graph.analyser;
      this.localProcessedStream = graph.processedStream;
      this.startVadDetection();
    } catch (error) {
      this.log.error('LocalAudio', `Web Audio Analyser setup failed: ${messageOf(error)}`);
    }
  }

  // Stops the capture and the graph and closes the audio context; the settings, the mute and
  // deafen flags and the user volumes stay.
  async releaseLocalAudio(): Promise<void> {
    this.captureGeneration += 1;
    stopTracks(this.localStream);
    stopTracks(this.localProcessedStream);
    this.localStream = null;
    this.localProcessedStream = null;
    try {
      this.localSourceNode?.disconnect();
      this.localGainNode?.disconnect();
    } catch {
      // Already disconnected.
    }
    this.localSourceNode = null;
    this.localGainNode = null;
    this.localAnalyser = null;
    const context = this.audioContext;
    if (context) {
      try {
        await context.close();
      } catch {
        // Already closed.
      }
      // A join that began while this one closed may have made a context of its own by now.
      if (this.audioContext === context) this.audioContext = null;
    }
  }

  // ---- remote voices ---------------------------------------------------------------------

  attachRemoteStream(key: string, stream: MediaStream): void {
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

  removeRemoteAudio(key: string): void {
    const element = this.remoteAudioElements.get(key);
    if (!element) return;
    removeRemoteAudioElement(element);
    this.remoteAudioElements.delete(key);
  }

  // ---- voice activity --------------------------------------------------------------------

  startVadDetection(): void {
    this.stopVadDetection();
    const tick = createVadTick({
      analyser: () => this.localAnalyser,
      rawStream: () => this.localStream,
      audioContext: () => this.audioContext,
      settings: () => this.settings,
      flags: () => ({ isMuted: this.isMuted, isDeafened: this.isDeafened, isSpeaking: this.isSpeaking, isPttActive: this.isPttActive }),
      notifyVolume: (level) => this.notifyVolume(level),
      notifySpeaking: (speaking) => this.notifySpeaking(speaking),
      log: this.log,
    });
    this.vadInterval = setInterval(tick, VAD_TICK_MS);
  }

  stopVadDetection(): void {
    if (this.vadInterval !== null) clearInterval(this.vadInterval);
    this.vadInterval = null;
  }

  // ---- audio context and playback ----------------------------------------------------------

  ensureAudioContext(): AudioContext | null {
    if (!this.audioContext || this.audioContext.state === 'closed') {
      const Context = audioContextConstructor();
      if (!Context) {
        this.log.warn('AudioContext', 'Web Audio is not supported in this environment');
        return null;
      }
      try {
        this.audioContext = new Context();
      } catch (error) {
        this.log.error('AudioContext', `Failed to create AudioContext: ${messageOf(error)}`);
        this.audioContext = null;
        return null;
      }
      this.log.info('AudioContext', `Created AudioContext: state=${this.audioContext.state}, sampleRate=${this.audioContext.sampleRate}`);
    }
    const context = this.audioContext;
    if (context.state === 'suspended') {
      context.resume().catch((error: unknown) => this.log.warn('AudioContext', `AudioContext resume deferred until user interaction: ${messageOf(error)}`));
    }
    const output = this.settings.outputDeviceId;
    if (output && output !== 'default') setContextSink(context, output, this.log);
    return context;
  }

  setupGlobalAudioUnlock(): void {
    if (this.audioUnlockInstalled || typeof window === 'undefined') return;
    this.audioUnlockInstalled = true;
    const unlock = () => unlockAudio(this.audioContext, this.remoteAudioElements, this.log);
    window.addEventListener('click', unlock);
    window.addEventListener('keydown', unlock);
  }
}
