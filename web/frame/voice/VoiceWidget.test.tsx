import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UseVoice, UseVoiceState } from './use_voice';
import { fakeUseVoice } from './testing/voice_test_fakes';
import { voiceLog } from './voice_log';

// The bar follows whatever state the test sets.
const voice = vi.hoisted(() => ({ current: null as unknown as UseVoice, listeners: new Set<() => void>() }));

vi.mock('./use_voice', async () => {
  const { useSyncExternalStore } = await import('react');
  const subscribe = (listener: () => void) => {
    voice.listeners.add(listener);
    return () => voice.listeners.delete(listener);
  };
  return { useVoice: () => useSyncExternalStore(subscribe, () => voice.current) };
});

const { VoiceWidget, COPIED_LOG_MS } = await import('./VoiceWidget');
const { levelMeterPercent, voiceBarStatus } = await import('./voice_widget_rules');

const CHANNEL = { id: 'c1', name: 'General Voice' };

function setVoice(patch: Partial<UseVoiceState>) {
  voice.current = { ...voice.current, ...patch };
  act(() => voice.listeners.forEach((listener) => listener()));
}

beforeEach(() => {
  voice.current = fakeUseVoice({ connectionState: 'connected', connectedChannel: CHANNEL });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const title = (text: string) => screen.queryByTitle(text);

describe('the bar\'s status', () => {
  it.each([
    ['connecting', true, 'Connecting...'],
    ['connected', true, 'Voice Connected'],
    ['connected', false, 'Connected (Listen Only)'],
    ['error', true, 'Voice Connected'],
    ['connecting', false, 'Connecting...'],
  ] as const)('%s with a microphone %s reads %j', (state, hasMicrophone, label) => {
    expect(voiceBarStatus(state, hasMicrophone).label).toBe(label);
  });

  it('follows a failed join: connecting, then connected while the error still holds the channel, then gone', () => {
    setVoice({ connectionState: 'connecting' });
    render(<VoiceWidget appName="Vantrel" />);
    expect(screen.getByTestId('voice-status').textContent).toBe('Connecting...');
    expect(screen.getByTestId('voice-channel').textContent).toBe('General Voice / Vantrel');
    setVoice({ connectionState: 'error' });
    expect(screen.getByTestId('voice-status').textContent).toBe('Voice Connected');
    setVoice({ connectionState: 'disconnected', connectedChannel: null });
    expect(screen.queryByTestId('voice-widget')).toBeNull();
  });

  it.each([
    ['no channel', { connectedChannel: null }],
    ['"disconnected" with a channel still set', { connectionState: 'disconnected' }],
  ] as const)('shows nothing with %s', (_name, patch) => {
    setVoice(patch);
    render(<VoiceWidget />);
    expect(screen.queryByTestId('voice-widget')).toBeNull();
  });

  it('names the channel alone without a title, and rings the icon only while speaking with a microphone', () => {
    setVoice({ isSpeaking: true });
    render(<VoiceWidget />);
    expect(screen.getByTestId('voice-channel').textContent).toBe('General Voice');
    expect(screen.queryByTestId('voice-speaking-ring')).not.toBeNull();
    setVoice({ hasMicrophone: false });
    expect(screen.queryByTestId('voice-speaking-ring')).toBeNull();
  });
});

describe('the level meter', () => {
  it.each([
    [0, 0],
    [20, 30],
    [66, 99],
    [67, 100],
    [100, 100],
  ])('a level of %i fills %i percent', (level, percent) => {
    expect(levelMeterPercent(level)).toBe(percent);
  });

  it('fills by the level and hides while muted, deafened or without a microphone', () => {
    setVoice({ localVolume: 67 });
    render(<VoiceWidget />);
    expect((screen.getByTestId('voice-level') as HTMLElement).style.width).toBe('100%');
    for (const patch of [{ isMuted: true }, { isMuted: false, isDeafened: true }, { isDeafened: false, hasMicrophone: false }]) {
      setVoice(patch);
      expect(screen.queryByTestId('voice-level-meter')).toBeNull();
    }
  });
});

describe('the buttons', () => {
  it.each([
    [{ hasMicrophone: true, isMuted: false }, 'Mute Microphone', false],
    [{ hasMicrophone: true, isMuted: true }, 'Unmute Microphone', false],
    [{ hasMicrophone: false, isMuted: true }, 'No microphone detected (Listen Only)', true],
  ])('mute with %j is titled %j (disabled: %s)', (patch, text, disabled) => {
    setVoice(patch);
    render(<VoiceWidget />);
    const button = screen.getByTitle(text) as HTMLButtonElement;
    expect(button.disabled).toBe(disabled);
    fireEvent.click(button);
    expect(voice.current.toggleMute).toHaveBeenCalledTimes(disabled ? 0 : 1);
  });

  it('deafen works without a microphone and names what a click does', () => {
    setVoice({ hasMicrophone: false });
    render(<VoiceWidget />);
    fireEvent.click(screen.getByTitle('Deafen (Mute Incoming Audio)'));
    expect(voice.current.toggleDeafen).toHaveBeenCalledTimes(1);
    setVoice({ isDeafened: true });
    expect(title('Undeafen Audio')).not.toBeNull();
  });

  it('disconnect leaves the channel; settings shows only with a handler and opens it', () => {
    const onOpenSettings = vi.fn();
    const view = render(<VoiceWidget />);
    expect(title('Voice & Audio Settings')).toBeNull();
    fireEvent.click(screen.getByTitle('Disconnect from voice'));
    expect(voice.current.leaveChannel).toHaveBeenCalledTimes(1);
    view.rerender(<VoiceWidget onOpenSettings={onOpenSettings} />);
    fireEvent.click(screen.getByTitle('Voice & Audio Settings'));
    expect(onOpenSettings).toHaveBeenCalledTimes(1);
  });

  it.each([
    [true, 'Copied Voice Debug Logs!'],
    [false, 'Copy Voice Debug Logs to Clipboard'],
  ])('a copy that answers %s shows %j', async (answer, shown) => {
    vi.useFakeTimers();
    vi.spyOn(voiceLog, 'copyToClipboard').mockResolvedValue(answer);
    render(<VoiceWidget />);
    await act(async () => fireEvent.click(screen.getByTitle('Copy Voice Debug Logs to Clipboard')));
    expect(title(shown)).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(COPIED_LOG_MS - 1));
    expect(title(shown)).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(title('Copy Voice Debug Logs to Clipboard')).not.toBeNull();
  });
});
