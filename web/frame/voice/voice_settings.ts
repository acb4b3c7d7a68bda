// The user's voice settings and how they are kept in the page's local storage.
import type { KeyValueStorage } from '../storage/page_storage';

export type VoiceInputMode = 'voice_activity' | 'push_to_talk';

export interface VoiceSettings {
  // "default" means the system's default device.
  inputDeviceId: string;
  outputDeviceId: string;
  inputMode: VoiceInputMode;
  // Matched against a key event's code or key value.
  pttKey: string;
  // 0..100; higher means a lower speaking threshold.
  vadSensitivity: number;
  echoCancellation: boolean;
  noiseSuppression: boolean;
  autoGainControl: boolean;
  // Percent, 0..100.
  outputVolume: number;
  inputVolume: number;
}

export const VOICE_SETTINGS_KEY = 'tovren_launcher_voice_settings';

export const DEFAULT_VOICE_SETTINGS: Readonly<VoiceSettings> = Object.freeze({
  inputDeviceId: 'default',
  outputDeviceId: 'default',
  inputMode: 'voice_activity',
  pttKey: 'Space',
  vadSensitivity: 40,
  echoCancellation: true,
  noiseSuppression: true,
  autoGainControl: true,
  outputVolume: 100,
  inputVolume: 100,
});

// The stored record laid over the defaults. Stored keys win, and keys this version does not know
// are kept so that they are written back with the next save. Anything unreadable (no storage,
// broken JSON, a value that is not a record) leaves the defaults.
export function readVoiceSettings(storage: KeyValueStorage): VoiceSettings {
  try {
    const text = storage.getItem(VOICE_SETTINGS_KEY);
    if (text === null) return { ...DEFAULT_VOICE_SETTINGS };
    const stored: unknown = JSON.parse(text);
    // Spreading a string or an array would add index keys, so only a plain record counts.
    if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return { ...DEFAULT_VOICE_SETTINGS };
    return { ...DEFAULT_VOICE_SETTINGS, ...(stored as Partial<VoiceSettings>) };
  } catch {
    return { ...DEFAULT_VOICE_SETTINGS };
  }
}

// A refused write (storage disabled or full) only costs the next run the change.
export function writeVoiceSettings(storage: KeyValueStorage, settings: VoiceSettings): void {
  try {
    storage.setItem(VOICE_SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // Nothing to tell the user: the settings still apply for this run.
  }
}
