// The settings dialog's voice tab. Every change goes to the voice engine at once and is kept by
// it, so the dialog's own save step never touches voice settings.
import { useRef, useState, type KeyboardEvent } from 'react';
import { useVoice, type UseVoice } from '../../voice/use_voice';
import type { VoiceInputMode, VoiceSettings } from '../../voice/voice_engine';
import { VoiceAudioTabDevices } from './VoiceAudioTabDevices';
import { VoiceAudioTabDiagnostics } from './VoiceAudioTabDiagnostics';
import { PercentSlider, VoiceSection } from './voice_ui';

const MODES: { mode: VoiceInputMode; title: string; text: string }[] = [
  { mode: 'voice_activity', title: 'Voice Activity', text: 'Automatically transmits audio when speaking above the threshold.' },
  { mode: 'push_to_talk', title: 'Push to Talk (PTT)', text: 'Only transmits audio while holding your configured hotkey.' },
];

const FILTERS: { field: 'echoCancellation' | 'noiseSuppression' | 'autoGainControl'; title: string; text: string }[] = [
  { field: 'echoCancellation', title: 'Echo Cancellation', text: 'Acoustic echo suppressor' },
  { field: 'noiseSuppression', title: 'Noise Suppression', text: 'Filters fan & typing hum' },
  { field: 'autoGainControl', title: 'Auto Gain Control', text: 'Balances mic loudness' },
];

function PttKeyButton({ pttKey, onCapture }: { pttKey: string; onCapture: (code: string) => void }) {
  const [capturing, setCapturing] = useState(false);
  // The captured key's release must not press the button again (Space and Enter do).
  const releaseToSwallow = useRef<string | null>(null);

  function onKeyDown(event: KeyboardEvent<HTMLButtonElement>) {
    if (!capturing) return;
    event.preventDefault();
    event.stopPropagation();
    // A key without a physical code (some virtual keys) cannot be bound; keep waiting.
    if (event.code === '') return;
    releaseToSwallow.current = event.code;
    setCapturing(false);
    onCapture(event.code);
  }

  function onKeyUp(event: KeyboardEvent<HTMLButtonElement>) {
    if (releaseToSwallow.current !== null && event.code === releaseToSwallow.current) {
      event.preventDefault();
      releaseToSwallow.current = null;
    }
  }

  return (
    <button
      type="button"
      onClick={() => setCapturing(true)}
      onKeyDown={onKeyDown}
      onKeyUp={onKeyUp}
      className={`min-w-32 rounded-lg border px-4 py-2 font-mono text-sm font-bold ${capturing ? 'animate-pulse border-primary bg-primary/20 text-white' : 'border-border bg-surface text-slate-100 hover:bg-surfaceHover'}`}
    >
      {capturing ? 'Press any key...' : pttKey}
    </button>
  );
}

function InputModeSection({ settings, updateSettings }: Pick<UseVoice, 'settings' | 'updateSettings'>) {
  return (
    <VoiceSection title="Input Mode & Activation" description="Choose how your microphone activates when chatting with your squad.">
      <div className="grid grid-cols-2 gap-3">
        {MODES.map(({ mode, title, text }) => {
          const current = settings.inputMode === mode;
          return (
            <button
              key={mode}
              type="button"
              aria-pressed={current}
              onClick={() => updateSettings({ inputMode: mode })}
              className={`rounded-lg border p-3 text-left ${current ? 'border-primary bg-primary/10' : 'border-border bg-surface hover:bg-surfaceHover'}`}
            >
              <span className="block text-sm font-bold text-white">{title}</span>
              <span className="mt-1 block text-xs text-slate-400">{text}</span>
            </button>
          );
        })}
      </div>
      {settings.inputMode === 'voice_activity' ? (
        <div>
          <PercentSlider label="Voice Sensitivity Threshold" value={settings.vadSensitivity} onChange={(vadSensitivity) => updateSettings({ vadSensitivity })} />
          <p className="mt-1 text-xs text-slate-500">Higher sensitivity picks up softer whispers; lower sensitivity ignores mechanical keyboard clicks.</p>
        </div>
      ) : (
        <div className="flex items-center justify-between gap-4">
          <div>
            <p className="text-xs font-semibold text-slate-300">PTT Shortcut Key</p>
            <p className="mt-1 text-xs text-slate-500">Click the button then press any key to rebind your Push-to-Talk key.</p>
          </div>
          <PttKeyButton pttKey={settings.pttKey} onCapture={(pttKey) => updateSettings({ pttKey })} />
        </div>
      )}
    </VoiceSection>
  );
}

function FiltersSection({ settings, updateSettings }: Pick<UseVoice, 'settings' | 'updateSettings'>) {
  return (
    <VoiceSection title="Audio Processing & Quality" description="Google WebRTC hardware-accelerated filters for studio clarity.">
      <div className="grid grid-cols-1 gap-2 sm:grid-cols-3">
        {FILTERS.map(({ field, title, text }) => (
          <label key={field} className="flex cursor-pointer items-start gap-2 rounded-lg border border-border bg-surface p-3">
            <input
              type="checkbox"
              checked={settings[field]}
              onChange={(e) => updateSettings({ [field]: e.target.checked } as Partial<VoiceSettings>)}
              className="mt-0.5 accent-primary"
            />
            <span>
              <span className="block text-sm font-semibold text-white">{title}</span>
              <span className="block text-xs text-slate-400">{text}</span>
            </span>
          </label>
        ))}
      </div>
    </VoiceSection>
  );
}

export function VoiceAudioTab() {
  const voice = useVoice();
  const { settings, updateSettings } = voice;
  return (
    <div className="space-y-4">
      <VoiceAudioTabDevices voice={voice} />
      <InputModeSection settings={settings} updateSettings={updateSettings} />
      <FiltersSection settings={settings} updateSettings={updateSettings} />
      <VoiceSection>
        <PercentSlider label="Master Output Volume" value={settings.outputVolume} onChange={(outputVolume) => updateSettings({ outputVolume })} />
        <PercentSlider label="Microphone Input Gain" value={settings.inputVolume} onChange={(inputVolume) => updateSettings({ inputVolume })} />
      </VoiceSection>
      <VoiceAudioTabDiagnostics voice={voice} />
    </div>
  );
}
