// The voice engine as the page sees it. Voice chat itself is not built yet: no channel is ever
// connected, so there is nothing to leave and no microphone is opened. What exists is the part
// the settings dialog needs: the voice settings, kept across runs, and whether the web view
// reports a microphone at all.
import { pageStorage, readJson, type KeyValueStorage } from '../frame';
import { voiceLog, type VoiceLog } from './voice_log';

export type VoiceInputMode = 'voice_activity' | 'push_to_talk';

export interface VoiceSettings {
  inputDeviceId: string;
  outputDeviceId: string;
  inputMode: VoiceInputMode;
  pttKey: string;
  vadSensitivity: number;
  echoCancellation: boolean;
  noiseSuppression: boolean;
  autoGainControl: boolean;
  outputVolume: number;
  inputVolume: number;
}

export interface VoiceChannel {
  id: string;
  name: string;
}

export interface VoiceParticipant {
  userId: string;
  displayName: string;
}

export type VoiceConnectionState = 'disconnected' | 'connecting' | 'connected';

export interface VoiceState {
  connectionState: VoiceConnectionState;
  connectedChannel: VoiceChannel | null;
  participants: VoiceParticipant[];
  isMuted: boolean;
  isSpeaking: boolean;
  hasMicrophone: boolean;
  localVolume: number;
  settings: VoiceSettings;
}

export const VOICE_SETTINGS_KEY = 'tovren_launcher_voice_settings';

export const DEFAULT_VOICE_SETTINGS: VoiceSettings = {
  inputDeviceId: 'default',
  outputDeviceId: 'default',
  inputMode: 'voice_activity',
  pttKey: 'Space',
  vadSensitivity: 50,
  echoCancellation: true,
  noiseSuppression: true,
  autoGainControl: true,
  outputVolume: 100,
  inputVolume: 100,
};

const PERCENT_FIELDS = ['vadSensitivity', 'outputVolume', 'inputVolume'] as const;
const SWITCH_FIELDS = ['echoCancellation', 'noiseSuppression', 'autoGainControl'] as const;
const TEXT_FIELDS = ['inputDeviceId', 'outputDeviceId', 'pttKey'] as const;

// Stored settings over the defaults, field by field: a field that is missing or of the wrong
// kind (an older or hand-edited copy) keeps its default instead of spoiling the rest.
export function parseVoiceSettings(stored: unknown): VoiceSettings {
  const settings = { ...DEFAULT_VOICE_SETTINGS };
  if (typeof stored !== 'object' || stored === null) return settings;
  const record = stored as Record<string, unknown>;
  for (const field of TEXT_FIELDS) {
    const value = record[field];
    if (typeof value === 'string' && value !== '') settings[field] = value;
  }
  for (const field of SWITCH_FIELDS) {
    const value = record[field];
    if (typeof value === 'boolean') settings[field] = value;
  }
  for (const field of PERCENT_FIELDS) {
    const value = record[field];
    if (typeof value === 'number' && Number.isFinite(value)) settings[field] = Math.min(100, Math.max(0, Math.round(value)));
  }
  if (record.inputMode === 'voice_activity' || record.inputMode === 'push_to_talk') settings.inputMode = record.inputMode;
  return settings;
}

export interface VoiceEngineDeps {
  storage: KeyValueStorage;
  mediaDevices: () => MediaDevices | undefined;
  log: VoiceLog;
}

export interface VoiceEngine {
  getState(): VoiceState;
  subscribe(listener: () => void): () => void;
  updateSettings(patch: Partial<VoiceSettings>): void;
  leaveChannel(): Promise<void>;
}

export function createVoiceEngine(deps: VoiceEngineDeps): VoiceEngine {
  let state: VoiceState = {
    connectionState: 'disconnected',
    connectedChannel: null,
    participants: [],
    isMuted: false,
    isSpeaking: false,
    hasMicrophone: false,
    localVolume: 0,
    settings: parseVoiceSettings(readJson(deps.storage, VOICE_SETTINGS_KEY)),
  };
  const listeners = new Set<() => void>();
  let watchingDevices = false;

  // A new state object on every change, so hooks reading it see the change.
  function setState(patch: Partial<VoiceState>) {
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  }

  async function probeMicrophone() {
    const media = deps.mediaDevices();
    if (typeof media?.enumerateDevices !== 'function') return;
    try {
      const devices = await media.enumerateDevices();
      const hasMicrophone = devices.some((device) => device.kind === 'audioinput');
      if (hasMicrophone !== state.hasMicrophone) setState({ hasMicrophone });
    } catch (error) {
      deps.log.warn('Engine', `Microphone check failed: ${error instanceof Error ? error.message : String(error)}`);
      if (state.hasMicrophone) setState({ hasMicrophone: false });
    }
  }

  // Starts with the first subscriber: the page asks for devices only once someone shows voice.
  function watchDevices() {
    if (watchingDevices) return;
    watchingDevices = true;
    const media = deps.mediaDevices();
    if (typeof media?.addEventListener === 'function') media.addEventListener('devicechange', () => void probeMicrophone());
    void probeMicrophone();
  }

  deps.log.describeStateWith(() => ({ ...state, participants: state.participants.length }));

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      watchDevices();
      return () => {
        listeners.delete(listener);
      };
    },
    updateSettings(patch) {
      const settings = { ...state.settings, ...patch };
      try {
        deps.storage.setItem(VOICE_SETTINGS_KEY, JSON.stringify(settings));
      } catch {
        // Storage refused (disabled, full): the change still applies for this run.
      }
      setState({ settings });
    },
    // Never connected, so there are no timers, peers or audio to stop.
    async leaveChannel() {},
  };
}

export const voiceEngine: VoiceEngine = createVoiceEngine({
  storage: pageStorage,
  mediaDevices: () => (typeof navigator === 'undefined' ? undefined : (navigator.mediaDevices as MediaDevices | undefined)),
  log: voiceLog,
});
