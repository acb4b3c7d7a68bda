// The user's voice settings and how they are kept in the page's local storage.
import { decodeOr, flag, oneOf, record, text, within, type Decoder } from '../decode/fields';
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

const VoiceSettingsRecord: Decoder<VoiceSettings> = record({
  inputDeviceId: text(DEFAULT_VOICE_SETTINGS.inputDeviceId),
  outputDeviceId: text(DEFAULT_VOICE_SETTINGS.outputDeviceId),
  inputMode: oneOf(['voice_activity', 'push_to_talk'], DEFAULT_VOICE_SETTINGS.inputMode),
  pttKey: text(DEFAULT_VOICE_SETTINGS.pttKey),
  vadSensitivity: within(0, 100, DEFAULT_VOICE_SETTINGS.vadSensitivity),
  echoCancellation: flag(DEFAULT_VOICE_SETTINGS.echoCancellation),
  noiseSuppression: flag(DEFAULT_VOICE_SETTINGS.noiseSuppression),
  autoGainControl: flag(DEFAULT_VOICE_SETTINGS.autoGainControl),
  outputVolume: within(0, 100, DEFAULT_VOICE_SETTINGS.outputVolume),
  inputVolume: within(0, 100, DEFAULT_VOICE_SETTINGS.inputVolume),
});

// The stored record read field by field: a stored value of the right kind wins, any other takes
// the default, and keys this version does not know are kept so that they are written back with
// the next save. Anything unreadable (no storage, broken JSON, a value that is not a record)
// leaves the defaults.
export function readVoiceSettings(storage: KeyValueStorage): VoiceSettings {
  try {
    const stored = storage.getItem(VOICE_SETTINGS_KEY);
    if (stored === null) return { ...DEFAULT_VOICE_SETTINGS };
    return decodeOr(VoiceSettingsRecord, JSON.parse(stored), { ...DEFAULT_VOICE_SETTINGS });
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
