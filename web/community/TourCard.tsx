// The card beside the spotlight: the track switch, the step's texts and the step controls.
import { Icon } from '../frame/ui/Icon';
import type { TourStep, TourTrack } from './tour_steps';

export interface TourCardProps {
  track: TourTrack;
  steps: TourStep[];
  stepIndex: number;
  style: { top: number; left: number; width: number; maxHeight: number };
  onStartTrack: (track: TourTrack) => void;
  onChangeStep: (index: number, step: TourStep) => void;
  onClose: () => void;
}

const TRACK_BUTTONS: { track: TourTrack; label: string; active: string }[] = [
  { track: 'playtester', label: 'Playtester Tour', active: 'bg-blue-600 text-white' },
  { track: 'developer', label: 'Developer Tour', active: 'bg-emerald-600 text-white' },
];

export function TourCard({ track, steps, stepIndex, style, onStartTrack, onChangeStep, onClose }: TourCardProps) {
  const step = steps[stepIndex];
  const developer = track === 'developer';
  const last = stepIndex === steps.length - 1;
  const go = (index: number) => onChangeStep(index, steps[index]);
  const accentText = developer ? 'text-emerald-300' : 'text-sky-300';
  const accentFill = developer ? 'bg-emerald-500' : 'bg-sky-500';
  const primary = developer ? 'bg-emerald-600 hover:bg-emerald-500' : 'bg-sky-600 hover:bg-sky-500';

  return (
    <div
      role="dialog"
      aria-label={step.title}
      data-testid="tour-card"
      data-step-id={step.id}
      className="pointer-events-auto fixed flex flex-col rounded-2xl border border-border bg-surface shadow-2xl transition-all duration-300 ease-out"
      style={style}
    >
      <div className="flex items-center justify-between gap-2 border-b border-border px-4 py-2.5">
        <div className="flex gap-1 rounded-lg bg-background p-0.5">
          {TRACK_BUTTONS.map((entry) => (
            <button
              key={entry.track}
              type="button"
              aria-pressed={entry.track === track}
              onClick={() => onStartTrack(entry.track)}
              className={`rounded-md px-2.5 py-1 text-[11px] font-semibold ${entry.track === track ? entry.active : 'text-slate-400 hover:text-white'}`}
            >
              {entry.label}
            </button>
          ))}
        </div>
        <button type="button" title="Exit Tour (Esc)" aria-label="Exit Tour (Esc)" onClick={onClose} className="rounded-lg p-1 text-slate-400 hover:bg-surfaceHover hover:text-white">
          <Icon name="x" />
        </button>
      </div>

      {/* The card is placed for 290 px; a longer text scrolls here so the controls stay on screen. */}
      <div className="min-h-0 flex-1 space-y-2 overflow-y-auto px-4 py-3">
        <div className="flex flex-wrap items-center gap-2">
          <span className={`flex items-center gap-1 text-[11px] font-bold uppercase tracking-wide ${accentText}`} data-testid="tour-badge">
            <Icon name="sparkles" className="h-3.5 w-3.5" /> {step.badge}
          </span>
          {step.rewardBadge && <span className="rounded-full bg-amber-500/15 px-2 py-0.5 text-[10px] font-bold text-amber-300">{step.rewardBadge}</span>}
        </div>
        <h3 className="text-base font-bold text-white">{step.title}</h3>
        <p className="text-sm text-slate-300">{step.description}</p>
        {step.tip && (
          <p className="rounded-lg border border-amber-500/30 bg-amber-500/10 px-3 py-2 text-xs text-amber-100" data-testid="tour-tip">
            <b>Pro Tip: </b>
            {step.tip}
          </p>
        )}
      </div>

      <div className="flex items-center justify-between gap-2 border-t border-border px-4 py-2.5">
        <div className="flex items-center gap-1">
          {steps.map((entry, index) => (
            <button
              key={entry.id}
              type="button"
              title={`Jump to Step ${index + 1}: ${entry.title}`}
              aria-label={`Jump to Step ${index + 1}: ${entry.title}`}
              aria-current={index === stepIndex ? 'step' : undefined}
              onClick={() => go(index)}
              className={`h-2 rounded-full transition-all ${index === stepIndex ? `w-5 ${accentFill}` : index < stepIndex ? 'w-2 bg-slate-500' : 'w-2 bg-slate-700'}`}
            />
          ))}
        </div>
        <div className="flex items-center gap-2 text-xs font-semibold">
          {stepIndex > 0 ? (
            <button type="button" onClick={() => go(stepIndex - 1)} className="rounded-lg border border-border px-3 py-1.5 text-slate-300 hover:bg-surfaceHover">
              Back
            </button>
          ) : (
            <button type="button" onClick={onClose} className="rounded-lg px-3 py-1.5 text-slate-400 hover:text-white">
              Skip
            </button>
          )}
          {last ? (
            <>
              <button type="button" onClick={() => onStartTrack(developer ? 'playtester' : 'developer')} className="rounded-lg border border-border px-3 py-1.5 text-slate-200 hover:bg-surfaceHover">
                {developer ? 'Try Playtester Tour' : 'Try Dev Tour'}
              </button>
              <button type="button" onClick={onClose} className={`rounded-lg px-3 py-1.5 text-white ${primary}`}>
                Done
              </button>
            </>
          ) : (
            <button type="button" onClick={() => go(stepIndex + 1)} className={`rounded-lg px-3 py-1.5 text-white ${primary}`}>
              Next
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
