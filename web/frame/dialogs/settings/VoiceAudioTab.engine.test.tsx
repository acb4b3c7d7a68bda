import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { VOICE_SETTINGS_KEY } from '../../voice/voice_engine';
import { voiceControl } from '../../voice/voice_control';
import { VoiceAudioTab } from './VoiceAudioTab';

// The page loads the engine at its first idle moment; these views meet it loaded.
beforeAll(() => voiceControl.load());

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('VoiceAudioTab with the voice engine', () => {
  it('a change is kept after the tab closes and is there when it opens again', () => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const first = render(<VoiceAudioTab />);
    fireEvent.click(screen.getByRole('button', { name: /^Push to Talk/ }));
    fireEvent.change(screen.getByLabelText('Master Output Volume'), { target: { value: '42' } });
    first.unmount();
    expect(JSON.parse(localStorage.getItem(VOICE_SETTINGS_KEY) ?? '{}')).toMatchObject({ inputMode: 'push_to_talk', outputVolume: 42 });
    render(<VoiceAudioTab />);
    expect(screen.getByRole('button', { name: /^Push to Talk/ }).getAttribute('aria-pressed')).toBe('true');
    expect((screen.getByLabelText('Master Output Volume') as HTMLInputElement).value).toBe('42');
  });
});
