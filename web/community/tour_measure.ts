// Finds the element a tour step points at and turns its box into the spotlight.
import { needsScrollIntoView, spotlightFor, type Rect } from './tour_layout';
import type { TourStep } from './tour_steps';

export function measureTourTarget(step: TourStep | null | undefined, doc: Document = document, win: Window = window): Rect | null {
  if (!step) return null;
  let element = doc.querySelector(step.targetSelector);
  if (!element && step.fallbackSelector) element = doc.querySelector(step.fallbackSelector);
  if (!element) return null;
  const viewport = { width: win.innerWidth, height: win.innerHeight };
  let box = element.getBoundingClientRect();
  // A hidden element has an empty box.
  if (box.width === 0 && box.height === 0) return null;
  if (needsScrollIntoView(box, viewport)) {
    element.scrollIntoView({ behavior: 'smooth', block: 'center' });
    box = element.getBoundingClientRect();
  }
  return spotlightFor(box, viewport);
}
