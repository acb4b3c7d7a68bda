// The guided tour: a minimal stand-in that offers the two tracks and walks their steps.
import { DEVELOPER_TOUR_STEPS, PLAYER_TOUR_STEPS, type TourStep } from './tour_steps';

export type TourTrack = 'playtester' | 'developer';

export interface TourOverlayProps {
  isOpen: boolean;
  activeTrack: TourTrack | null;
  stepIndex: number;
  isDevPrivileged: boolean;
  onStartTrack: (track: TourTrack) => void;
  onChangeStep: (index: number, step: TourStep) => void;
  onClose: () => void;
}

export function TourOverlay({ isOpen, activeTrack, stepIndex, isDevPrivileged, onStartTrack, onChangeStep, onClose }: TourOverlayProps) {
  if (!isOpen) return null;
  const steps = activeTrack === 'developer' ? DEVELOPER_TOUR_STEPS : PLAYER_TOUR_STEPS;
  const step = activeTrack ? steps[stepIndex] : undefined;
  return (
    <div role="dialog" aria-label="Guided tour" className="fixed bottom-6 left-1/2 z-[60] w-96 -translate-x-1/2 rounded-2xl border border-border bg-surface p-5 shadow-2xl">
      {step ? (
        <>
          <h3 className="font-bold text-white">{step.title}</h3>
          <p className="mt-1 text-sm text-slate-400">{step.body}</p>
          <div className="mt-4 flex justify-end gap-2 text-sm">
            {stepIndex > 0 && (
              <button type="button" onClick={() => onChangeStep(stepIndex - 1, steps[stepIndex - 1])} className="rounded-lg border border-border px-3 py-1.5 text-slate-300">
                Back
              </button>
            )}
            {stepIndex < steps.length - 1 ? (
              <button type="button" onClick={() => onChangeStep(stepIndex + 1, steps[stepIndex + 1])} className="rounded-lg bg-primary px-3 py-1.5 text-white">
                Next
              </button>
            ) : (
              <button type="button" onClick={onClose} className="rounded-lg bg-primary px-3 py-1.5 text-white">
                Done
              </button>
            )}
          </div>
        </>
      ) : (
        <>
          <h3 className="font-bold text-white">Feature Tours</h3>
          <div className="mt-4 flex flex-col gap-2 text-sm">
            <button type="button" onClick={() => onStartTrack('playtester')} className="rounded-lg border border-border px-3 py-2 text-left text-slate-200 hover:bg-surfaceHover">
              Playtester Tour
            </button>
            {isDevPrivileged && (
              <button type="button" onClick={() => onStartTrack('developer')} className="rounded-lg border border-border px-3 py-2 text-left text-slate-200 hover:bg-surfaceHover">
                Developer Tour
              </button>
            )}
            <button type="button" onClick={onClose} className="text-xs text-slate-500 hover:text-white">
              Maybe Later
            </button>
          </div>
        </>
      )}
    </div>
  );
}
