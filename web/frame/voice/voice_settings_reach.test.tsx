// A voice setting changed in the settings dialog takes effect in the engine and in every view
// that holds voice, whichever is open: here with the sidebar's voice bar alone (the chat closed).
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { VoiceAudioTab } from '../dialogs/settings/VoiceAudioTab';
import { voiceControl } from './voice_control';
import { voiceEngine } from './voice_engine';
import { FakeStream, FakeTrack, removeMediaDevices, stubMediaDevices } from './testing/voice_test_fakes';
import { VoiceWidget } from './VoiceWidget';

let track: FakeTrack;
beforeEach(async () => {
  // The page loads the engine at its first idle moment; these views meet it loaded.
  await voiceControl.load();
  localStorage.clear();
  for (const method of ['log', 'debug', 'info', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => undefined);
  voiceEngine.updateSettings({ inputMode: 'voice_activity', pttKey: 'Space' });
  track = new FakeTrack();
  stubMediaDevices(async () => new FakeStream([track]));
  await voiceEngine.initLocalAudio();
});

afterEach(async () => {
  cleanup();
  await voiceEngine.leaveChannel();
  removeMediaDevices();
  vi.restoreAllMocks();
});

describe('push-to-talk chosen in Settings while the chat is closed', () => {
  it('gates the microphone at once, and the key held after the dialog closed transmits', () => {
    render(<VoiceWidget />);
    const settings = render(<VoiceAudioTab />);
    expect(track.enabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: /^Push to Talk/ }));
    expect(track.enabled).toBe(false);
    settings.unmount();

    fireEvent.keyDown(document.body, { code: 'Space', key: ' ' });
    expect(track.enabled).toBe(true);
    fireEvent.keyUp(document.body, { code: 'Space', key: ' ' });
    expect(track.enabled).toBe(false);
  });

  it('a new key chosen in Settings is the one the voice bar listens for', () => {
    voiceEngine.updateSettings({ inputMode: 'push_to_talk' });
    render(<VoiceWidget />);
    const settings = render(<VoiceAudioTab />);
    fireEvent.click(screen.getByRole('button', { name: 'Space' }));
    fireEvent.keyDown(screen.getByRole('button', { name: 'Press any key...' }), { code: 'F8', key: 'F8' });
    settings.unmount();

    fireEvent.keyDown(document.body, { code: 'Space', key: ' ' });
    expect(track.enabled).toBe(false);
    fireEvent.keyDown(document.body, { code: 'F8', key: 'F8' });
    expect(track.enabled).toBe(true);
  });
});
