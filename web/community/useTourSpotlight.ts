// Measures the current step's target a little after each step change (the shell needs time to
// navigate and draw), and again on every resize, on any scroll in the page, and whenever the
// page's tree changes: a view the step opens loads its code on first use, which may take longer
// than the last timed measurement.
import { useEffect, useState } from 'react';
import type { Rect, Viewport } from './tour_layout';
import { measureTourTarget } from './tour_measure';
import type { TourStep } from './tour_steps';

const MEASURE_DELAYS_MS = [60, 220, 450];

const sameRect = (a: Rect | null, b: Rect | null) =>
  a === b || (a !== null && b !== null && a.top === b.top && a.left === b.left && a.width === b.width && a.height === b.height);

export function useTourSpotlight(step: TourStep | null): { spot: Rect | null; viewport: Viewport } {
  const [spot, setSpot] = useState<Rect | null>(null);
  const [viewport, setViewport] = useState<Viewport>(() => ({ width: window.innerWidth, height: window.innerHeight }));

  useEffect(() => {
    const measure = () => {
      const next = measureTourTarget(step);
      setSpot((current) => (sameRect(current, next) ? current : next));
      setViewport((current) =>
        current.width === window.innerWidth && current.height === window.innerHeight ? current : { width: window.innerWidth, height: window.innerHeight },
      );
    };
    if (!step) {
      setSpot(null);
      return;
    }
    const timers = MEASURE_DELAYS_MS.map((delay) => window.setTimeout(measure, delay));
    // One measurement for a burst of changes.
    let pending = 0;
    const observer = new MutationObserver(() => {
      if (!pending) pending = window.setTimeout(() => ((pending = 0), measure()), 0);
    });
    observer.observe(document.body, { childList: true, subtree: true });
    window.addEventListener('resize', measure);
    // Capture phase: scrolling inside an inner area (the main view, the hub) does not bubble.
    window.addEventListener('scroll', measure, true);
    return () => {
      timers.forEach((timer) => window.clearTimeout(timer));
      observer.disconnect();
      window.clearTimeout(pending);
      window.removeEventListener('resize', measure);
      window.removeEventListener('scroll', measure, true);
    };
  }, [step]);

  return { spot: step ? spot : null, viewport };
}
