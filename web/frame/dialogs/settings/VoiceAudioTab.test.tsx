import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UseVoiceState } from '../../voice/use_voice';
import type { VoiceSettings } from '../../voice/voice_engine';
import { DEFAULT_VOICE_SETTINGS } from '../../voice/voice_engine';
import { voiceLog } from '../../voice/voice_log';

// The voice state is driven by the test: the engine stand-in cannot be connected or speak.
const voice = vi.hoisted(() => ({
  state: null as unknown as UseVoiceState,
  listeners: new Set<() => void>(),
  updateSettings: null as unknown as (patch: Partial<VoiceSettings>) => void,
}));

vi.mock('../../voice/use_voice', async () => {
  const { useSyncExternalStore } = await import('react');
  const subscribe = (listener: () => void) => {
    voice.listeners.add(listener);
    return () => voice.listeners.delete(listener);
  };
  return { useVoice: () => ({ ...useSyncExternalStore(subscribe, () => voice.state), updateSettings: voice.updateSettings }) };
});

const { VoiceAudioTab } = await import('./VoiceAudioTab');

function setVoice(patch: Partial<UseVoiceState>) {
  voice.state = { ...voice.state, ...patch };
  for (const listener of voice.listeners) listener();
}

type Device = { deviceId: string; label: string; kind: MediaDeviceKind };
const mic = (deviceId: string, label = ''): Device => ({ deviceId, label, kind: 'audioinput' });
const speaker = (deviceId: string, label = ''): Device => ({ deviceId, label, kind: 'audiooutput' });

function stubMediaDevices(list: () => Promise<Device[]>) {
  const target = new EventTarget();
  const media = Object.assign(target, { enumerateDevices: vi.fn(list) });
  Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: media });
  return media;
}

function stubAudioContext({ sink = true, failSink = false } = {}) {
  const made: { context: FakeContext; oscillator: ReturnType<typeof param>; gain: ReturnType<typeof param> }[] = [];
  function param() {
    return { setValueAtTime: vi.fn(), exponentialRampToValueAtTime: vi.fn() };
  }
  class FakeContext {
    currentTime = 10;
    destination = {};
    close = vi.fn(async () => undefined);
    setSinkId = sink ? vi.fn(async () => (failSink ? Promise.reject(new Error('NotFoundError')) : undefined)) : undefined;
    oscillator = { type: '', frequency: param(), connect: vi.fn(), start: vi.fn(), stop: vi.fn(), onended: null as null | (() => void) };
    gainNode = { gain: param(), connect: vi.fn() };
    constructor() {
      made.push({ context: this, oscillator: this.oscillator.frequency, gain: this.gainNode.gain });
    }
    createOscillator() {
      return this.oscillator;
    }
    createGain() {
      return this.gainNode;
    }
  }
  vi.stubGlobal('AudioContext', FakeContext);
  return made;
}

const lines = () => Array.from(screen.getByTestId('voice-log-view').children).map((line) => line.textContent);
const select = (label: string) => screen.getByLabelText(label) as HTMLSelectElement;
const optionTexts = (label: string) => Array.from(select(label).options).map((o) => o.textContent);

beforeEach(() => {
  voice.state = {
    connectionState: 'disconnected',
    connectedChannel: null,
    participants: [],
    isMuted: false,
    isDeafened: false,
    isSpeaking: false,
    hasMicrophone: true,
    localVolume: 0,
    settings: { ...DEFAULT_VOICE_SETTINGS },
  };
  voice.updateSettings = vi.fn((patch: Partial<VoiceSettings>) => setVoice({ settings: { ...voice.state.settings, ...patch } }));
  voiceLog.clear();
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  Reflect.deleteProperty(navigator, 'mediaDevices');
  Reflect.deleteProperty(navigator, 'clipboard');
});

describe('VoiceAudioTab devices', () => {
  it('lists the enumerated devices, logs the count and follows device changes until the tab closes', async () => {
    let devices = [mic('default', 'Default - Headset'), mic('a1b2c3d4e5'), speaker('s1s2s3s4s5'), { deviceId: 'cam', label: 'Cam', kind: 'videoinput' as const }];
    const media = stubMediaDevices(async () => devices);
    const view = render(<VoiceAudioTab />);
    await waitFor(() => expect(optionTexts('Input Device (Microphone)')).toEqual(['Default - Headset', 'Microphone (a1b2c3d4...)']));
    expect(optionTexts('Output Device (Headphones / Speakers)')).toEqual(['Default System Output', 'Speaker / Headset (s1s2s3s4...)']);
    expect(lines()).toEqual([expect.stringMatching(/INFO \[UI\] Device list updated: 2 inputs, 1 outputs$/)]);

    devices = [mic('default')];
    act(() => void media.dispatchEvent(new Event('devicechange')));
    await waitFor(() => expect(optionTexts('Output Device (Headphones / Speakers)')).toEqual(['Default System Output']));
    expect(optionTexts('Input Device (Microphone)')).toEqual(['Default System Microphone']);

    view.unmount();
    media.dispatchEvent(new Event('devicechange'));
    expect(media.enumerateDevices).toHaveBeenCalledTimes(2);
  });

  it('a failed enumeration leaves a warning and the lists as they were', async () => {
    let fail = false;
    const media = stubMediaDevices(async () => (fail ? Promise.reject(new Error('Permission denied')) : [mic('m1', 'Desk Mic')]));
    render(<VoiceAudioTab />);
    await waitFor(() => expect(optionTexts('Input Device (Microphone)')).toEqual(['Default System Microphone', 'Desk Mic']));
    fail = true;
    act(() => void media.dispatchEvent(new Event('devicechange')));
    await waitFor(() => expect(lines()[1]).toMatch(/WARN \[UI\] Failed to enumerate devices: Permission denied$/));
    expect(optionTexts('Input Device (Microphone)')).toEqual(['Default System Microphone', 'Desk Mic']);
  });

  it.each([
    ['no microphone reported', false, [mic('m1', 'Desk Mic'), speaker('s1', 'Desk Speaker')]],
    ['no input device listed', true, [speaker('s1', 'Desk Speaker')]],
  ])('with %s the input list and level bar give way to the Listen-Only note, the output list stays', async (_name, hasMicrophone, devices) => {
    stubMediaDevices(async () => devices);
    voice.state.hasMicrophone = hasMicrophone;
    render(<VoiceAudioTab />);
    await waitFor(() => expect(optionTexts('Output Device (Headphones / Speakers)')).toEqual(['Default System Output', 'Desk Speaker']));
    expect(screen.getByText(/No microphone detected\. You can still join voice channels in Listen-Only mode/)).toBeTruthy();
    expect(screen.queryByLabelText('Input Device (Microphone)')).toBeNull();
    expect(screen.queryByText('Mic Test / Input Level')).toBeNull();
  });

  it('without media devices the output list still offers the system device', () => {
    render(<VoiceAudioTab />);
    expect(optionTexts('Output Device (Headphones / Speakers)')).toEqual(['Default System Output']);
  });

  it('choosing devices logs the change and updates the setting', async () => {
    stubMediaDevices(async () => [mic('m1', 'Desk Mic'), speaker('s1', 'Desk Speaker')]);
    render(<VoiceAudioTab />);
    await waitFor(() => expect(optionTexts('Input Device (Microphone)')).toHaveLength(2));
    fireEvent.change(select('Input Device (Microphone)'), { target: { value: 'm1' } });
    fireEvent.change(select('Output Device (Headphones / Speakers)'), { target: { value: 's1' } });
    expect(voice.updateSettings).toHaveBeenNthCalledWith(1, { inputDeviceId: 'm1' });
    expect(voice.updateSettings).toHaveBeenNthCalledWith(2, { outputDeviceId: 's1' });
    expect(lines().slice(1)).toEqual([
      expect.stringContaining("[UI] User selected input device: 'm1' (previous was 'default')"),
      expect.stringContaining("[UI] User selected output device: 's1' (previous was 'default')"),
    ]);
    expect(select('Input Device (Microphone)').value).toBe('m1');
  });

  it.each([
    [45, false, '58.5%', false],
    [80, true, '100%', true],
  ])('level %s (speaking %s) fills %s of the bar', async (localVolume, isSpeaking, width, highlighted) => {
    stubMediaDevices(async () => [mic('m1', 'Desk Mic')]);
    render(<VoiceAudioTab />);
    await waitFor(() => expect(screen.getByText('Mic Test / Input Level')).toBeTruthy());
    act(() => setVoice({ localVolume, isSpeaking }));
    expect(screen.getByText(`${localVolume}%`)).toBeTruthy();
    const bar = screen.getByTestId('input-level-bar');
    expect(bar.style.width).toBe(width);
    expect(bar.className.includes('bg-emerald-400')).toBe(highlighted);
  });
});

describe('VoiceAudioTab test chime', () => {
  it('plays a rising tone on the chosen output and reads "Playing Chime..." for 300 ms', async () => {
    vi.useFakeTimers();
    const made = stubAudioContext();
    voice.state.settings.outputDeviceId = 'spk-9';
    render(<VoiceAudioTab />);
    fireEvent.click(screen.getByRole('button', { name: 'Test Sound' }));
    expect(screen.getByRole('button', { name: 'Playing Chime...' })).toBeTruthy();
    await act(async () => undefined);
    const [{ context, oscillator, gain }] = made;
    expect(context.setSinkId).toHaveBeenCalledWith('spk-9');
    expect(context.oscillator.type).toBe('sine');
    expect(oscillator.setValueAtTime).toHaveBeenCalledWith(440, 10);
    expect(oscillator.exponentialRampToValueAtTime).toHaveBeenCalledWith(880, 10.15);
    expect(gain.setValueAtTime).toHaveBeenCalledWith(0.2, 10);
    expect(gain.exponentialRampToValueAtTime).toHaveBeenCalledWith(0.01, 10.3);
    expect(context.oscillator.start).toHaveBeenCalledWith(10);
    expect(context.oscillator.stop).toHaveBeenCalledWith(10.3);
    expect(context.close).not.toHaveBeenCalled();
    context.oscillator.onended?.();
    expect(context.close).toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(299));
    expect(screen.getByRole('button', { name: 'Playing Chime...' })).toBeTruthy();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.getByRole('button', { name: 'Test Sound' })).toBeTruthy();
  });

  it.each([
    ['the system output', 'default', {}],
    ['an output the context cannot choose', 'spk-9', { sink: false }],
  ])('with %s the tone plays without choosing a device', async (_name, outputDeviceId, options) => {
    const made = stubAudioContext(options);
    voice.state.settings.outputDeviceId = outputDeviceId;
    render(<VoiceAudioTab />);
    fireEvent.click(screen.getByRole('button', { name: 'Test Sound' }));
    await waitFor(() => expect(made[0].context.oscillator.start).toHaveBeenCalled());
    expect(made[0].context.setSinkId?.mock.calls ?? []).toEqual([]);
  });

  it('a refused output device goes to the console and the tone still plays', async () => {
    const made = stubAudioContext({ failSink: true });
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    voice.state.settings.outputDeviceId = 'gone';
    render(<VoiceAudioTab />);
    fireEvent.click(screen.getByRole('button', { name: 'Test Sound' }));
    await waitFor(() => expect(made[0].context.oscillator.start).toHaveBeenCalled());
    expect(error).toHaveBeenCalledTimes(1);
  });

  it('without audio support the failure goes to the console only', async () => {
    vi.stubGlobal('AudioContext', undefined);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<VoiceAudioTab />);
    fireEvent.click(screen.getByRole('button', { name: 'Test Sound' }));
    await waitFor(() => expect(error).toHaveBeenCalledWith('Test audio output failed:', expect.any(TypeError)));
    expect(lines()).toEqual(['No voice logs captured yet. Join a voice channel or change settings to generate telemetry.']);
  });
});

describe('VoiceAudioTab input mode and controls', () => {
  it('switches between the mode cards and shows each mode\'s control', () => {
    render(<VoiceAudioTab />);
    expect(screen.getByRole('button', { name: /^Voice Activity/ }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.change(screen.getByLabelText('Voice Sensitivity Threshold'), { target: { value: '73' } });
    expect(voice.updateSettings).toHaveBeenLastCalledWith({ vadSensitivity: 73 });
    expect(screen.getByText('73%')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /^Push to Talk \(PTT\)/ }));
    expect(voice.updateSettings).toHaveBeenLastCalledWith({ inputMode: 'push_to_talk' });
    expect(screen.getByRole('button', { name: /^Push to Talk/ }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.queryByLabelText('Voice Sensitivity Threshold')).toBeNull();
    expect(screen.getByRole('button', { name: 'Space' })).toBeTruthy();
  });

  it('captures the next key pressed on the button by its physical code, even after the focus wandered', () => {
    voice.state.settings.inputMode = 'push_to_talk';
    render(<VoiceAudioTab />);
    const button = screen.getByRole('button', { name: 'Space' });
    fireEvent.keyDown(button, { key: 'v', code: 'KeyV' });
    expect(voice.updateSettings).not.toHaveBeenCalled();
    fireEvent.click(button);
    expect(button.textContent).toBe('Press any key...');
    fireEvent.blur(button);
    fireEvent.keyDown(document.body, { key: 'x', code: 'KeyX' });
    expect(button.textContent).toBe('Press any key...');
    const consumed = !fireEvent.keyDown(button, { key: 'ü', code: 'BracketLeft' });
    expect(consumed).toBe(true);
    expect(voice.updateSettings).toHaveBeenCalledWith({ pttKey: 'BracketLeft' });
    expect(button.textContent).toBe('BracketLeft');
  });

  it('the release of the captured key does not start a new capture', () => {
    voice.state.settings.inputMode = 'push_to_talk';
    render(<VoiceAudioTab />);
    const button = screen.getByRole('button', { name: 'Space' });
    fireEvent.click(button);
    fireEvent.keyDown(button, { key: 'Enter', code: 'Enter' });
    expect(fireEvent.keyUp(button, { key: 'Enter', code: 'Enter' })).toBe(false);
    expect(fireEvent.keyUp(button, { key: 'Enter', code: 'Enter' })).toBe(true);
    expect(button.textContent).toBe('Enter');
  });

  it('filters and volumes store what was set', () => {
    render(<VoiceAudioTab />);
    fireEvent.click(screen.getByRole('checkbox', { name: /Noise Suppression/ }));
    expect(voice.updateSettings).toHaveBeenLastCalledWith({ noiseSuppression: false });
    expect((screen.getByRole('checkbox', { name: /Noise Suppression/ }) as HTMLInputElement).checked).toBe(false);
    fireEvent.click(screen.getByRole('checkbox', { name: /Echo Cancellation/ }));
    expect(voice.updateSettings).toHaveBeenLastCalledWith({ echoCancellation: false });
    fireEvent.click(screen.getByRole('checkbox', { name: /Auto Gain Control/ }));
    expect(voice.updateSettings).toHaveBeenLastCalledWith({ autoGainControl: false });
    fireEvent.change(screen.getByLabelText('Master Output Volume'), { target: { value: '35' } });
    expect(voice.updateSettings).toHaveBeenLastCalledWith({ outputVolume: 35 });
    fireEvent.change(screen.getByLabelText('Microphone Input Gain'), { target: { value: '0' } });
    expect(voice.updateSettings).toHaveBeenLastCalledWith({ inputVolume: 0 });
  });
});

describe('VoiceAudioTab diagnostics', () => {
  it.each([
    [{}, ['disconnected', 'None', 'Capturing', '0']],
    [{ hasMicrophone: false, isMuted: true }, ['disconnected', 'None', 'Unavailable', '0']],
    [{ connectionState: 'connected', connectedChannel: { id: 'c1', name: 'Squad Room' }, participants: [{ userId: 'a', displayName: 'A' }, { userId: 'b', displayName: 'B' }], isMuted: true }, ['connected', 'Squad Room', 'Muted', '2']],
  ] as const)('tiles for %j', (patch, values) => {
    render(<VoiceAudioTab />);
    act(() => setVoice(patch as Partial<UseVoiceState>));
    for (const [label, value] of [['State', values[0]], ['Channel', values[1]], ['Microphone', values[2]], ['Peers In Room', values[3]]]) {
      expect(screen.getByText(label).nextElementSibling?.textContent).toBe(value);
    }
  });

  it('shows existing and new entries oldest first, with time, level, category, message and data', () => {
    vi.useFakeTimers({ now: new Date('2026-03-04T05:06:07.089Z'), toFake: ['Date'] });
    voiceLog.info('Engine', 'before the tab opened');
    render(<VoiceAudioTab />);
    act(() => {
      voiceLog.warn('RTC', 'ICE restart', { peer: 'u2', attempt: 1 });
      voiceLog.info('Mic', 'level', 12);
    });
    expect(lines()).toEqual([
      '[05:06:07] INFO [Engine] before the tab opened',
      '[05:06:07] WARN [RTC] ICE restart {"peer":"u2","attempt":1}',
      '[05:06:07] INFO [Mic] level 12',
    ]);
    expect(screen.getByText('ICE restart').className).toContain('text-amber-300');
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Clear' })));
    expect(lines()).toEqual(['No voice logs captured yet. Join a voice channel or change settings to generate telemetry.']);
  });

  it('scrolls the log to its end on new entries and stops following when the tab closes', () => {
    const subscribe = voiceLog.subscribe;
    const stops: ReturnType<typeof vi.fn>[] = [];
    vi.spyOn(voiceLog, 'subscribe').mockImplementation((listener) => {
      const stop = vi.fn(subscribe(listener));
      stops.push(stop);
      return stop;
    });
    const view = render(<VoiceAudioTab />);
    const log = screen.getByTestId('voice-log-view');
    Object.defineProperty(log, 'scrollHeight', { configurable: true, value: 480 });
    act(() => voiceLog.info('UI', 'one'));
    expect(log.scrollTop).toBe(480);
    expect(stops.map((stop) => stop.mock.calls.length)).toEqual([0]);
    view.unmount();
    expect(stops.map((stop) => stop.mock.calls.length)).toEqual([1]);
  });

  it('a successful copy reads "Copied to Clipboard!" for 3 s; a failed one says nothing', async () => {
    vi.useFakeTimers();
    const copy = vi.spyOn(voiceLog, 'copyToClipboard').mockResolvedValueOnce(true).mockResolvedValueOnce(false);
    render(<VoiceAudioTab />);
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Copy Voice Debug Logs' })));
    expect(screen.getByRole('button', { name: 'Copied to Clipboard!' })).toBeTruthy();
    act(() => void vi.advanceTimersByTime(2999));
    expect(screen.getByRole('button', { name: 'Copied to Clipboard!' })).toBeTruthy();
    act(() => void vi.advanceTimersByTime(1));
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Copy Voice Debug Logs' })));
    expect(copy).toHaveBeenCalledTimes(2);
    expect(screen.queryByText('Copied to Clipboard!')).toBeNull();
  });
});
