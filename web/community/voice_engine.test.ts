import { describe, expect, it, vi } from 'vitest';
import type { KeyValueStorage } from '../frame';
import { createVoiceEngine, DEFAULT_VOICE_SETTINGS, parseVoiceSettings, VOICE_SETTINGS_KEY } from './voice_engine';
import { createVoiceLog } from './voice_log';

function memoryStorage(initial: Record<string, string> = {}): KeyValueStorage & { data: Record<string, string> } {
  const data = { ...initial };
  return {
    data,
    getItem: (key) => data[key] ?? null,
    setItem: (key, value) => {
      data[key] = value;
    },
    removeItem: (key) => {
      delete data[key];
    },
  };
}

function fakeMedia(devices: () => Promise<Pick<MediaDeviceInfo, 'kind'>[]>) {
  const target = new EventTarget();
  return Object.assign(target, { enumerateDevices: vi.fn(devices) }) as unknown as MediaDevices & { enumerateDevices: ReturnType<typeof vi.fn> };
}

function makeEngine(storage: KeyValueStorage = memoryStorage(), media?: MediaDevices) {
  const log = createVoiceLog({ now: () => new Date(0), console: { log: vi.fn(), warn: vi.fn() }, window: () => window });
  return { engine: createVoiceEngine({ storage, mediaDevices: () => media, log }), log };
}

describe('parseVoiceSettings', () => {
  it.each([
    ['nothing stored', undefined, {}],
    ['a non-object', 'loud', {}],
    ['a full valid copy', { ...DEFAULT_VOICE_SETTINGS, inputMode: 'push_to_talk', pttKey: 'KeyV', outputVolume: 35 }, { inputMode: 'push_to_talk', pttKey: 'KeyV', outputVolume: 35 }],
    ['fields of the wrong kind', { echoCancellation: 'no', inputMode: 'always', vadSensitivity: 'high', inputDeviceId: 5 }, {}],
    ['an empty device id', { inputDeviceId: '' }, {}],
    ['volumes out of range or fractional', { inputVolume: 140, outputVolume: -3, vadSensitivity: 33.6 }, { inputVolume: 100, outputVolume: 0, vadSensitivity: 34 }],
  ])('%s', (_name, stored, changed) => {
    expect(parseVoiceSettings(stored)).toEqual({ ...DEFAULT_VOICE_SETTINGS, ...changed });
  });
});

describe('voice engine', () => {
  it('starts disconnected, with the stored settings over the defaults', () => {
    const storage = memoryStorage({ [VOICE_SETTINGS_KEY]: JSON.stringify({ outputDeviceId: 'spk-1' }) });
    const { engine } = makeEngine(storage);
    expect(engine.getState()).toEqual({
      connectionState: 'disconnected',
      connectedChannel: null,
      participants: [],
      isMuted: false,
      isSpeaking: false,
      hasMicrophone: false,
      localVolume: 0,
      settings: { ...DEFAULT_VOICE_SETTINGS, outputDeviceId: 'spk-1' },
    });
  });

  it('merges a change, keeps it for the next run and tells subscribers', () => {
    const storage = memoryStorage();
    const { engine } = makeEngine(storage);
    const listener = vi.fn();
    engine.subscribe(listener);
    engine.updateSettings({ pttKey: 'KeyB' });
    engine.updateSettings({ noiseSuppression: false });
    expect(listener).toHaveBeenCalledTimes(2);
    expect(engine.getState().settings).toEqual({ ...DEFAULT_VOICE_SETTINGS, pttKey: 'KeyB', noiseSuppression: false });
    expect(makeEngine(storage).engine.getState().settings).toEqual(engine.getState().settings);
  });

  it('a storage that refuses writes still applies the change', () => {
    const storage = memoryStorage();
    storage.setItem = () => {
      throw new Error('QuotaExceededError');
    };
    const { engine } = makeEngine(storage);
    engine.updateSettings({ inputVolume: 20 });
    expect(engine.getState().settings.inputVolume).toBe(20);
  });

  it('reports a microphone when the web view lists an audio input, and follows device changes', async () => {
    let devices: Pick<MediaDeviceInfo, 'kind'>[] = [{ kind: 'audiooutput' }];
    const media = fakeMedia(async () => devices);
    const { engine } = makeEngine(memoryStorage(), media);
    engine.subscribe(() => undefined);
    await vi.waitFor(() => expect(media.enumerateDevices).toHaveBeenCalledTimes(1));
    expect(engine.getState().hasMicrophone).toBe(false);
    devices = [{ kind: 'audiooutput' }, { kind: 'audioinput' }];
    media.dispatchEvent(new Event('devicechange'));
    await vi.waitFor(() => expect(engine.getState().hasMicrophone).toBe(true));
    engine.subscribe(() => undefined);
    expect(media.enumerateDevices).toHaveBeenCalledTimes(2);
  });

  it('a failed device check means no microphone and leaves a warning', async () => {
    const media = fakeMedia(async () => Promise.reject(new Error('NotAllowedError')));
    const { engine, log } = makeEngine(memoryStorage(), media);
    engine.subscribe(() => undefined);
    await vi.waitFor(() => expect(log.getLogs()).toHaveLength(1));
    expect(log.getLogs()[0]).toMatchObject({ level: 'WARN', message: 'Microphone check failed: NotAllowedError' });
    expect(engine.getState().hasMicrophone).toBe(false);
  });

  it('leaving without a channel resolves', async () => {
    await expect(makeEngine().engine.leaveChannel()).resolves.toBeUndefined();
  });
});
