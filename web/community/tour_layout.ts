// Where the tour's spotlight and card go, and what its keys do. Plain functions over numbers so
// the placement table and the key rules can be checked without a browser.
import type { TourPlacement } from './tour_steps';

export interface Rect {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

// The card is placed as if it had this size; its real height follows its text and is not measured.
const CARD_WIDTH = 390;
const CARD_HEIGHT = 290;
const EDGE = 16;
const GAP = 16;
const PAD = 6;
const SCROLL_MARGIN = 20;

// An element whose box comes closer than this to the window's top or bottom is scrolled to the middle first.
export function needsScrollIntoView(box: Rect, viewport: Viewport): boolean {
  return box.top < SCROLL_MARGIN || box.top + box.height > viewport.height - SCROLL_MARGIN;
}

export function spotlightFor(box: Rect, viewport: Viewport): Rect {
  return {
    top: Math.max(4, box.top - PAD),
    left: Math.max(4, box.left - PAD),
    width: Math.min(viewport.width - 8, box.width + 2 * PAD),
    height: Math.min(viewport.height - 8, box.height + 2 * PAD),
  };
}

export function cardWidth(viewport: Viewport): number {
  return Math.min(CARD_WIDTH, viewport.width - 24);
}

// The real card may be taller than the height it is placed for; it ends 16 px above the
// window's bottom (never shorter than the placed height) and its text scrolls.
export function cardMaxHeight(top: number, viewport: Viewport): number {
  return Math.max(CARD_HEIGHT, viewport.height - top - EDGE);
}

// The preferred side, its fallback when the card would leave the window, then a clamp that keeps
// the card inside the window's edges.
export function placeCard(spot: Rect | null, placement: TourPlacement | string | undefined, viewport: Viewport): { top: number; left: number } {
  const { width: W, height: H } = viewport;
  if (!spot) return { top: Math.max(EDGE, (H - CARD_HEIGHT) / 2), left: Math.max(EDGE, (W - CARD_WIDTH) / 2) };
  let top: number;
  let left: number;
  switch (placement ?? 'bottom') {
    case 'right':
      left = spot.left + spot.width + GAP;
      top = spot.top;
      if (left + CARD_WIDTH > W - EDGE) {
        left = Math.max(EDGE, spot.left);
        top = spot.top + spot.height + GAP;
      }
      break;
    case 'left':
      left = spot.left - CARD_WIDTH - GAP;
      top = spot.top;
      if (left < EDGE) left = spot.left + spot.width + GAP;
      break;
    case 'top':
      left = spot.left;
      top = spot.top - CARD_HEIGHT - GAP;
      if (top < EDGE) top = spot.top + spot.height + GAP;
      break;
    default:
      left = spot.left;
      top = spot.top + spot.height + GAP;
      if (top + CARD_HEIGHT > H - EDGE) top = Math.max(EDGE, spot.top - CARD_HEIGHT - GAP);
  }
  return {
    left: Math.min(Math.max(EDGE, left), W - CARD_WIDTH - EDGE),
    top: Math.min(Math.max(EDGE, top), H - CARD_HEIGHT - EDGE),
  };
}

export type TourKeyAction = { kind: 'close' } | { kind: 'go'; index: number } | null;

// `stepCount` is 0 while the chooser shows (no track, or an index outside the track).
export function tourKeyAction(key: string, stepIndex: number, stepCount: number): TourKeyAction {
  if (key === 'Escape') return { kind: 'close' };
  const onStep = stepIndex >= 0 && stepIndex < stepCount;
  if (!onStep) return null;
  if (key === 'ArrowRight' && stepIndex < stepCount - 1) return { kind: 'go', index: stepIndex + 1 };
  if (key === 'ArrowLeft' && stepIndex > 0) return { kind: 'go', index: stepIndex - 1 };
  return null;
}
