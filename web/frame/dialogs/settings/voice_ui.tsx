// Building blocks shared by the parts of the voice tab.
import type { ReactNode } from 'react';
import { sliderPercent } from './voice_rules';

export const VOICE_SELECT =
  'w-full rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-100 outline-none focus:border-primary';

export function VoiceSection({ title, description, actions, children }: { title?: string; description?: string; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-border bg-background/40 p-4">
      {(title || actions) && (
        <div className="flex items-start justify-between gap-3">
          <div>
            {title && <h3 className="text-sm font-bold text-white">{title}</h3>}
            {description && <p className="mt-1 text-xs text-slate-400">{description}</p>}
          </div>
          {actions && <div className="flex shrink-0 gap-2">{actions}</div>}
        </div>
      )}
      <div className={`${title || actions ? 'mt-4 ' : ''}space-y-4`}>{children}</div>
    </section>
  );
}

// A 0 to 100 slider that stores whole numbers, with its label and value above it.
export function PercentSlider({ label, value, onChange }: { label: string; value: number; onChange: (value: number) => void }) {
  return (
    <div>
      <div className="flex items-center justify-between text-xs font-semibold text-slate-300">
        <span>{label}</span>
        <span className="font-mono text-slate-100">{value}%</span>
      </div>
      <input
        type="range"
        min={0}
        max={100}
        step={1}
        value={value}
        aria-label={label}
        onChange={(e) => onChange(sliderPercent(e.target.value))}
        className="mt-2 w-full accent-primary"
      />
    </div>
  );
}
