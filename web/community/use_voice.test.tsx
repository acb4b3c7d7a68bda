import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useVoiceOf } from './use_voice';
import { createVoiceEngine, type VoiceEngine } from './voice_engine';
import { createVoiceLog } from './voice_log';

function makeEngine() {
  const data: Record<string, string> = {};
  const storage = { getItem: (k: string) => data[k] ?? null, setItem: (k: string, v: string) => void (data[k] = v), removeItem: () => undefined };
  const log = createVoiceLog({ now: () => new Date(0), console: { log: vi.fn(), warn: vi.fn() }, window: () => window });
  return createVoiceEngine({ storage, mediaDevices: () => undefined, log });
}

function KeyShown({ engine, label }: { engine: VoiceEngine; label: string }) {
  const voice = useVoiceOf(engine);
  return (
    <button type="button" onClick={() => voice.updateSettings({ pttKey: `Key${label}` })}>
      {label}: {voice.settings.pttKey} {voice.connectionState}
    </button>
  );
}

afterEach(cleanup);

describe('useVoice', () => {
  it('every user of the hook shows a change made through any of them, or through the engine', () => {
    const engine = makeEngine();
    render(
      <>
        <KeyShown engine={engine} label="A" />
        <KeyShown engine={engine} label="B" />
      </>,
    );
    expect(screen.getByRole('button', { name: 'A: Space disconnected' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /^B:/ }));
    expect(screen.getByRole('button', { name: 'A: KeyB disconnected' })).toBeTruthy();
    act(() => engine.updateSettings({ pttKey: 'F8' }));
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['A: F8 disconnected', 'B: F8 disconnected']);
  });
});
