// Text size: presets that apply and save at once, and a slider that applies at once and is
// saved with the rest of the settings.
import { SCALE_PRESETS } from './settings_rules';
import { Section } from './settings_ui';

const KEY_CAP = 'rounded border border-border bg-background px-1.5 py-0.5 font-mono text-[10px] text-slate-200';

export function AppearanceSection({ scale, onPreset, onSlide }: { scale: number; onPreset: (value: number) => void; onSlide: (text: string) => void }) {
  return (
    <Section
      title="Appearance & Text Size"
      action={<span className="rounded-full border border-primary/40 bg-primary/10 px-2 py-0.5 text-xs font-bold text-primary" data-testid="scale-badge">{scale}%</span>}
    >
      <p className="text-xs text-slate-400">
        Adjust overall text and UI scale across Orvel (just like Discord). You can also use <kbd className={KEY_CAP}>Ctrl +</kbd>{' '}
        <kbd className={KEY_CAP}>Ctrl -</kbd> <kbd className={KEY_CAP}>Ctrl 0</kbd> anytime.
      </p>
      <div className="grid grid-cols-5 gap-2">
        {SCALE_PRESETS.map((preset) => (
          <button
            key={preset.value}
            type="button"
            aria-pressed={preset.value === scale}
            onClick={() => onPreset(preset.value)}
            className={`rounded-lg border px-2 py-2 text-center text-xs ${
              preset.value === scale ? 'border-primary bg-primary/15 text-white' : 'border-border text-slate-300 hover:bg-surfaceHover'
            }`}
          >
            <span className="block font-semibold">{preset.label}</span>
            <span className="block text-[10px] text-slate-400">{preset.value}%</span>
          </button>
        ))}
      </div>
      <div className="flex items-center gap-3 text-[10px] text-slate-500">
        <span>85%</span>
        <input
          type="range"
          min={85}
          max={135}
          step={1}
          value={scale}
          aria-label="UI Scale"
          onChange={(event) => onSlide(event.target.value)}
          className="flex-1 accent-primary"
        />
        <span>135%</span>
      </div>
    </Section>
  );
}
