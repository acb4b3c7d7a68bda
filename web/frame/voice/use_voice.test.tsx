import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useVoiceOf } from './use_voice';
import { VoiceEngine } from './voice_engine';
import { VoiceLog } from './voice_log';
import { VOICE_SETTINGS_KEY } from './voice_settings';
import { FakeStream, removeMediaDevices, stubMediaDevices } from './testing/voice_test_fakes';

beforeEach(() => {
  localStorage.clear();
  for (const method of ['log', 'debug', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  removeMediaDevices();
});

function engineWith(stored?: object) {
  if (stored) localStorage.setItem(VOICE_SETTINGS_KEY, JSON.stringify(stored));
  return new VoiceEngine(new VoiceLog());
}

describe('useVoice values', () => {
  it('start from the engine and follow each of its notifications', async () => {
    const engine = engineWith({ pttKey: 'F8' });
    const { result } = renderHook(() => useVoiceOf(engine));
    expect(result.current).toMatchObject({
      connectionState: 'disconnected',
      connectedChannel: null,
      participants: [],
      isMuted: false,
      isDeafened: false,
      isSpeaking: false,
      hasMicrophone: true,
      localVolume: 0,
      settings: expect.objectContaining({ pttKey: 'F8', vadSensitivity: 40 }),
    });

    act(() => engine.notifyVolume(37));
    act(() => engine.notifySpeaking(true));
    act(() => engine.notifyParticipants([{ userId: 'u2', displayName: 'Sam' }]));
    expect(result.current).toMatchObject({ localVolume: 37, isSpeaking: true, participants: [{ userId: 'u2', displayName: 'Sam' }] });

    // A refused microphone mutes the user; the hook reads the flag back with the news.
    stubMediaDevices(async () => Promise.reject(new DOMException('Permission denied', 'NotAllowedError')));
    await act(() => engine.initLocalAudio());
    expect(result.current).toMatchObject({ hasMicrophone: false, isMuted: true, localVolume: 0 });
  });

  it('a microphone start that ends deafen shows both flags cleared', async () => {
    stubMediaDevices(async () => new FakeStream([]));
    const engine = engineWith();
    const { result } = renderHook(() => useVoiceOf(engine));
    act(() => result.current.toggleDeafen());
    expect([result.current.isMuted, result.current.isDeafened]).toEqual([true, true]);
    await act(() => engine.initLocalAudio());
    expect([result.current.isMuted, result.current.isDeafened]).toEqual([false, false]);
  });

  it('a join that cannot connect ends "disconnected" without a channel', async () => {
    const engine = engineWith();
    const { result } = renderHook(() => useVoiceOf(engine));
    await act(() => result.current.joinChannel({ id: 'c1', name: 'General Voice' }, { id: 'u1', displayName: 'Pat' }));
    expect(result.current).toMatchObject({ connectionState: 'disconnected', connectedChannel: null, participants: [] });
  });

  it('subscribes once at mount and unsubscribes when its component goes', () => {
    const engine = engineWith();
    const subscribe = engine.subscribe.bind(engine);
    const stops: ReturnType<typeof vi.fn>[] = [];
    vi.spyOn(engine, 'subscribe').mockImplementation((listener) => {
      const stop = vi.fn(subscribe(listener));
      stops.push(stop);
      return stop;
    });
    const view = renderHook(() => useVoiceOf(engine));
    act(() => engine.notifyVolume(5));
    view.rerender();
    expect(stops.map((stop) => stop.mock.calls.length)).toEqual([0]);
    view.unmount();
    expect(stops.map((stop) => stop.mock.calls.length)).toEqual([1]);
  });
});

describe('useVoice actions', () => {
  it('mute and deafen show what the engine decided, and the actions stay the same functions', () => {
    const engine = engineWith();
    const { result, rerender } = renderHook(() => useVoiceOf(engine));
    const first = result.current;
    act(() => result.current.toggleMute());
    expect([result.current.isMuted, result.current.isDeafened]).toEqual([true, false]);
    act(() => result.current.toggleDeafen());
    expect([result.current.isMuted, result.current.isDeafened]).toEqual([true, true]);
    act(() => result.current.toggleDeafen());
    expect([result.current.isMuted, result.current.isDeafened]).toEqual([true, false]);
    rerender();
    for (const action of ['joinChannel', 'leaveChannel', 'toggleMute', 'toggleDeafen', 'updateSettings', 'setUserVolume', 'setPttActive'] as const) {
      expect(result.current[action]).toBe(first[action]);
    }
  });

  it('a change made through one use reaches every use at once, and a later use starts from it', () => {
    const engine = engineWith();
    function Shown({ label }: { label: string }) {
      const voice = useVoiceOf(engine);
      return (
        <button type="button" onClick={() => voice.updateSettings({ pttKey: `Key${label}` })}>
          {label}: {voice.settings.pttKey}
        </button>
      );
    }
    const first = render(<Shown label="A" />);
    render(<Shown label="B" />);
    fireEvent.click(screen.getByRole('button', { name: /^B:/ }));
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['A: KeyB', 'B: KeyB']);
    expect(engine.getSettings().pttKey).toBe('KeyB');
    first.unmount();
    render(<Shown label="C" />);
    expect(screen.getByRole('button', { name: /^C:/ }).textContent).toBe('C: KeyB');
  });

  it('passes user volumes and push-to-talk to the engine', () => {
    const engine = engineWith();
    const setUserVolume = vi.spyOn(engine, 'setUserVolume');
    const setPttActive = vi.spyOn(engine, 'setPttActive');
    const { result } = renderHook(() => useVoiceOf(engine));
    result.current.setUserVolume('u2', 0.5);
    result.current.setPttActive(true);
    expect(setUserVolume).toHaveBeenCalledWith('u2', 0.5);
    expect(setPttActive).toHaveBeenCalledWith(true);
  });

  it('leaving clears the channel', async () => {
    const engine = engineWith();
    const leave = vi.spyOn(engine, 'leaveChannel');
    const { result } = renderHook(() => useVoiceOf(engine));
    await act(() => result.current.leaveChannel());
    expect(leave).toHaveBeenCalledTimes(1);
    expect(result.current.connectedChannel).toBeNull();
  });
});

describe('useVoice push-to-talk keys', () => {
  function pttUse(stored: object) {
    const engine = engineWith(stored);
    const ptt = vi.spyOn(engine, 'setPttActive');
    const view = renderHook(() => useVoiceOf(engine));
    const calls = () => ptt.mock.calls.map(([active]) => active);
    return { engine, ptt, view, calls };
  }

  function field(tag: 'input' | 'textarea' | 'div', editable = false) {
    const element = document.createElement(tag);
    if (editable) element.setAttribute('contenteditable', 'true');
    const inner = document.createElement('span');
    element.appendChild(inner);
    document.body.appendChild(element);
    return editable ? inner : element;
  }

  afterEach(() => {
    document.body.innerHTML = '';
  });

  it('the key held anywhere but a text field transmits, with every repeat; released anywhere it stops', () => {
    const { calls } = pttUse({ inputMode: 'push_to_talk' });
    fireEvent.keyDown(document.body, { code: 'Space', key: ' ' });
    fireEvent.keyDown(document.body, { code: 'Space', key: ' ', repeat: true });
    fireEvent.keyDown(document.body, { code: 'KeyV', key: 'v' });
    for (const target of [field('input'), field('textarea'), field('div', true)]) fireEvent.keyDown(target, { code: 'Space', key: ' ' });
    fireEvent.keyUp(field('input'), { code: 'Space', key: ' ' });
    expect(calls()).toEqual([true, true, false]);
  });

  it('a key value such as a letter matches by the key, and the window losing focus stops transmitting', () => {
    const { calls } = pttUse({ inputMode: 'push_to_talk', pttKey: 'v' });
    fireEvent.keyDown(document.body, { code: 'KeyV', key: 'v' });
    fireEvent.keyDown(document.body, { code: 'Space', key: ' ' });
    fireEvent.blur(window);
    expect(calls()).toEqual([true, false]);
  });

  it('in voice activity mode no key does anything', () => {
    const { calls } = pttUse({});
    fireEvent.keyDown(document.body, { code: 'Space', key: ' ' });
    fireEvent.keyUp(document.body, { code: 'Space', key: ' ' });
    expect(calls()).toEqual([]);
  });

  it('a new key or mode from this use renews the listeners; unmounting removes them and stops transmitting', () => {
    const { view, calls } = pttUse({ inputMode: 'push_to_talk' });
    act(() => view.result.current.updateSettings({ pttKey: 'F8' }));
    fireEvent.keyDown(document.body, { code: 'Space', key: ' ' });
    fireEvent.keyDown(document.body, { code: 'F8', key: 'F8' });
    expect(calls()).toEqual([false, true]);
    act(() => view.result.current.updateSettings({ inputMode: 'voice_activity' }));
    fireEvent.keyDown(document.body, { code: 'F8', key: 'F8' });
    expect(calls()).toEqual([false, true, false]);
    act(() => view.result.current.updateSettings({ inputMode: 'push_to_talk' }));
    view.unmount();
    fireEvent.keyDown(document.body, { code: 'F8', key: 'F8' });
    expect(calls()).toEqual([false, true, false, false]);
  });

  it('a held key drives the microphone through the engine', () => {
    const { engine } = pttUse({ inputMode: 'push_to_talk' });
    const gating = vi.spyOn(engine, 'applyAudioTrackStates');
    fireEvent.keyDown(document.body, { code: 'Space', key: ' ' });
    fireEvent.keyUp(document.body, { code: 'Space', key: ' ' });
    expect(gating).toHaveBeenCalledTimes(2);
  });
});
