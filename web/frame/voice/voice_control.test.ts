import { describe, expect, it, vi } from 'vitest';
import { createVoiceControl } from './voice_control';
import type { VoiceEngine } from './voice_engine';
import type { VoiceListener } from './voice_types';
import { DEFAULT_VOICE_SETTINGS } from './voice_settings';

// An engine that is already in a channel, to tell its state from the idle one.
function fakeEngine() {
  const listeners = new Set<VoiceListener>();
  const engine = {
    listeners,
    subscribe: vi.fn((listener: VoiceListener) => {
      listeners.add(listener);
      listener.onConnectionStateChange?.('connected');
      return () => listeners.delete(listener);
    }),
    getConnectionState: () => 'connected' as const,
    getCurrentChannel: () => ({ id: 'c1', name: 'Lobby' }),
    getParticipants: () => [],
    getIsMuted: () => true,
    getIsDeafened: () => false,
    getIsSpeaking: () => false,
    getHasMicrophone: () => false,
    getSettings: () => ({ ...DEFAULT_VOICE_SETTINGS, inputVolume: 0.5 }),
    joinChannel: vi.fn(async () => undefined),
    leaveChannel: vi.fn(async () => undefined),
    toggleMute: vi.fn(),
    toggleDeafen: vi.fn(),
    updateSettings: vi.fn(),
    setUserVolume: vi.fn(),
    setPttActive: vi.fn(),
  };
  return engine;
}

function controlWith(engine = fakeEngine()) {
  let resolve!: (engine: VoiceEngine) => void;
  let reject!: (error: Error) => void;
  const importEngine = vi.fn(
    () =>
      new Promise<VoiceEngine>((yes, no) => {
        resolve = yes;
        reject = no;
      }),
  );
  const control = createVoiceControl(importEngine);
  return { control, engine, importEngine, arrive: () => resolve(engine as unknown as VoiceEngine), fail: () => reject(new Error('chunk failed')) };
}

describe('voiceControl', () => {
  it('reads as idle and loads nothing until something needs the engine', async () => {
    const { control, importEngine } = controlWith();
    expect([control.getConnectionState(), control.getCurrentChannel(), control.getIsMuted(), control.getHasMicrophone()]).toEqual(['disconnected', null, false, true]);
    expect(control.getSettings().inputMode).toBe(DEFAULT_VOICE_SETTINGS.inputMode);
    await control.leaveChannel();
    control.setPttActive(false);
    expect(importEngine).not.toHaveBeenCalled();
  });

  it('hands a view that subscribed early to the engine once it is in, and lets it go after', async () => {
    const { control, engine, arrive } = controlWith();
    const early: VoiceListener = { onConnectionStateChange: vi.fn() };
    const gone: VoiceListener = { onConnectionStateChange: vi.fn() };
    control.subscribe(early);
    control.subscribe(gone)();
    const loaded = control.load();
    arrive();
    await loaded;
    expect(early.onConnectionStateChange).toHaveBeenCalledWith('connected');
    expect(gone.onConnectionStateChange).not.toHaveBeenCalled();
    expect(control.getCurrentChannel()).toEqual({ id: 'c1', name: 'Lobby' });
    expect(engine.listeners.has(early)).toBe(true);
  });

  it('loads the engine for an action and performs it there, in order', async () => {
    const { control, engine, importEngine, arrive } = controlWith();
    control.updateSettings({ inputVolume: 0.2 });
    control.toggleMute();
    const joined = control.joinChannel({ id: 'c1', name: 'Lobby' }, { id: 'u1', displayName: 'Pat' });
    arrive();
    await joined;
    expect(importEngine).toHaveBeenCalledTimes(1);
    expect(engine.updateSettings).toHaveBeenCalledWith({ inputVolume: 0.2 });
    expect(engine.toggleMute.mock.invocationCallOrder[0]).toBeGreaterThan(engine.updateSettings.mock.invocationCallOrder[0]);
    expect(engine.joinChannel).toHaveBeenCalledWith({ id: 'c1', name: 'Lobby' }, { id: 'u1', displayName: 'Pat' });
  });

  it('leaves through an engine still loading, since a join may be waiting on it', async () => {
    const { control, engine, arrive } = controlWith();
    void control.load();
    const left = control.leaveChannel();
    arrive();
    await left;
    expect(engine.leaveChannel).toHaveBeenCalledTimes(1);
  });

  it('asks for the engine again after a load that failed', async () => {
    const { control, importEngine, fail } = controlWith();
    const first = control.joinChannel({ id: 'c1', name: 'Lobby' }, { id: 'u1', displayName: 'Pat' });
    fail();
    await expect(first).rejects.toThrow('chunk failed');
    await control.leaveChannel();
    void control.load();
    expect(importEngine).toHaveBeenCalledTimes(2);
  });
});
