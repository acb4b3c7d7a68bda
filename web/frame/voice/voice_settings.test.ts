import { describe, expect, it } from 'vitest';
import type { KeyValueStorage } from '../storage/page_storage';
import { DEFAULT_VOICE_SETTINGS, readVoiceSettings, VOICE_SETTINGS_KEY, writeVoiceSettings } from './voice_settings';

function storageHolding(text: string | null): KeyValueStorage & { written: string[] } {
  const written: string[] = [];
  return {
    written,
    getItem: (key) => (key === VOICE_SETTINGS_KEY ? text : null),
    setItem: (_key, value) => void written.push(value),
    removeItem: () => undefined,
  };
}

const throwing: KeyValueStorage = {
  getItem: () => {
    throw new Error('SecurityError');
  },
  setItem: () => {
    throw new Error('QuotaExceededError');
  },
  removeItem: () => undefined,
};

describe('voice settings storage', () => {
  it('defaults', () => {
    expect(DEFAULT_VOICE_SETTINGS).toEqual({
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
  });

  it.each([
    ['nothing stored', null, {}],
    ['a full record', JSON.stringify({ ...DEFAULT_VOICE_SETTINGS, inputMode: 'push_to_talk', pttKey: 'KeyV', vadSensitivity: 80 }), { inputMode: 'push_to_talk', pttKey: 'KeyV', vadSensitivity: 80 }],
    ['a record without inputVolume', JSON.stringify({ outputVolume: 35 }), { outputVolume: 35, inputVolume: 100 }],
    ['a record with keys this version does not know', JSON.stringify({ outputDeviceId: 'spk-2', legacyBoost: 3 }), { outputDeviceId: 'spk-2', legacyBoost: 3 }],
    ['broken JSON', '{"outputVolume": 3', {}],
    ['an empty text', '', {}],
    ['JSON null', 'null', {}],
    ['a JSON number', '7', {}],
    ['a JSON text', '"loud"', {}],
    ['a JSON list', '[1,2]', {}],
  ])('reads %s over the defaults', (_name, stored, changed) => {
    expect(readVoiceSettings(storageHolding(stored))).toEqual({ ...DEFAULT_VOICE_SETTINGS, ...changed });
  });

  it('a storage that cannot be read gives the defaults, one that cannot be written is ignored', () => {
    expect(readVoiceSettings(throwing)).toEqual(DEFAULT_VOICE_SETTINGS);
    expect(() => writeVoiceSettings(throwing, { ...DEFAULT_VOICE_SETTINGS })).not.toThrow();
  });

  it('the defaults are never handed out to be changed', () => {
    const settings = readVoiceSettings(storageHolding(null));
    settings.outputVolume = 5;
    expect(readVoiceSettings(storageHolding(null)).outputVolume).toBe(100);
  });

  it('writes the whole record, unknown keys included, as JSON', () => {
    const storage = storageHolding(JSON.stringify({ legacyBoost: 3 }));
    const settings = { ...readVoiceSettings(storage), pttKey: 'F8' };
    writeVoiceSettings(storage, settings);
    expect(JSON.parse(storage.written[0])).toEqual({ ...DEFAULT_VOICE_SETTINGS, legacyBoost: 3, pttKey: 'F8' });
  });
});
