// The guided tour: the chooser, or a spotlight on the current step's element with its card.
// The shell keeps which track and step are open and moves the page to each step's screen.
import { useEffect, useRef } from 'react';
import { TourCard } from './TourCard';
import { TourChooser } from './TourChooser';
import { cardMaxHeight, cardWidth, placeCard, tourKeyAction } from './tour_layout';
import { tourStepsFor, type TourStep, type TourTrack } from './tour_steps';
import { useTourSpotlight } from './useTourSpotlight';

export interface TourOverlayProps {
  isOpen: boolean;
  activeTrack: TourTrack | null;
  stepIndex: number;
  isDevPrivileged: boolean;
  onStartTrack: (track: TourTrack) => void;
  onChangeStep: (index: number, step: TourStep) => void;
  onClose: () => void;
}

const SHADE = 'rgba(2, 6, 23, 0.76)';
// Enough to cover the whole window from a spotlight anywhere inside it.
const shadeSpread = (viewport: { width: number; height: number }) => Math.max(viewport.width, viewport.height);

export function TourOverlay({ isOpen, activeTrack, stepIndex, isDevPrivileged, onStartTrack, onChangeStep, onClose }: TourOverlayProps) {
  const steps = tourStepsFor(activeTrack);
  const step: TourStep | null = isOpen ? (steps[stepIndex] ?? null) : null;
  const { spot, viewport } = useTourSpotlight(step);

  // The key listener stays put while the handlers change with every render of the shell.
  const latest = useRef({ stepIndex, steps, onChangeStep, onClose });
  latest.current = { stepIndex, steps, onChangeStep, onClose };
  useEffect(() => {
    if (!isOpen) return;
    const onKey = (event: KeyboardEvent) => {
      const { stepIndex: index, steps: list, onChangeStep: change, onClose: close } = latest.current;
      const action = tourKeyAction(event.key, index, list.length);
      if (!action) return;
      if (action.kind === 'close') close();
      else change(action.index, list[action.index]);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [isOpen]);

  if (!isOpen) return null;
  if (!step || !activeTrack) return <TourChooser isDevPrivileged={isDevPrivileged} onStartTrack={onStartTrack} onClose={onClose} />;

  const place = placeCard(spot, step.preferredPlacement, viewport);
  const ring = activeTrack === 'developer' ? 'border-emerald-400' : 'border-sky-400';
  return (
    <div className="pointer-events-none fixed inset-0 z-[80]" data-testid="tour-overlay" data-spotlight={spot ? 'on' : 'off'}>
      {spot ? (
        <div
          data-testid="tour-spotlight"
          className="absolute rounded-xl transition-all duration-300 ease-out"
          style={{ ...spot, boxShadow: `0 0 0 ${shadeSpread(viewport)}px ${SHADE}` }}
        >
          <div className={`absolute inset-0 animate-pulse rounded-xl border-2 ${ring}`} />
        </div>
      ) : (
        // Nothing to point at: the page waits behind a dim layer.
        <div className="pointer-events-auto absolute inset-0" style={{ background: SHADE }} data-testid="tour-blocker" />
      )}
      <TourCard
        track={activeTrack}
        steps={steps}
        stepIndex={stepIndex}
        style={{ top: place.top, left: place.left, width: cardWidth(viewport), maxHeight: cardMaxHeight(place.top, viewport) }}
        onStartTrack={onStartTrack}
        onChangeStep={onChangeStep}
        onClose={onClose}
      />
    </div>
  );
}
