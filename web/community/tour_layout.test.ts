import { describe, expect, it } from 'vitest';
import { cardMaxHeight, cardWidth, needsScrollIntoView, placeCard, spotlightFor, tourKeyAction } from './tour_layout';

const WINDOW = { width: 1280, height: 800 };
const spot = (left: number, top: number, width = 100, height = 40) => ({ left, top, width, height });

describe('placing the card', () => {
  it.each([
    ['centred without a spotlight', null, 'right', { top: 255, left: 445 }],
    ['right of the spotlight', spot(20, 100), 'right', { top: 100, left: 136 }],
    ['right near the right edge goes below, starting at the spotlight', spot(900, 100), 'right', { top: 156, left: 874 }],
    ['left of the spotlight', spot(600, 100), 'left', { top: 100, left: 194 }],
    ['left near the left edge goes to the right', spot(200, 100), 'left', { top: 100, left: 316 }],
    ['above the spotlight', spot(50, 400), 'top', { top: 94, left: 50 }],
    ['top near the top edge goes below', spot(50, 100), 'top', { top: 156, left: 50 }],
    ['below the spotlight', spot(50, 100), 'bottom', { top: 156, left: 50 }],
    ['bottom near the bottom edge goes above', spot(50, 600), 'bottom', { top: 294, left: 50 }],
    ['bottom is the default', spot(50, 100), undefined, { top: 156, left: 50 }],
    ['an unknown side counts as bottom', spot(50, 600), 'middle', { top: 294, left: 50 }],
    ['the clamp keeps 16 px from the left edge', spot(4, 100), 'bottom', { top: 156, left: 16 }],
    ['the clamp keeps the whole card inside on the right', spot(1200, 100, 60), 'bottom', { top: 156, left: 874 }],
    // Below would leave the window and above too: the fallback's own floor, then the clamp.
    ['a tall spotlight near the top leaves the card at the bottom clamp', spot(50, 4, 100, 700), 'bottom', { top: 16, left: 50 }],
    ['top with no room above or below clamps to the lowest place', spot(50, 10, 100, 600), 'top', { top: 494, left: 50 }],
  ] as const)('%s', (_name, spotlight, placement, expected) => {
    expect(placeCard(spotlight, placement, WINDOW)).toEqual(expected);
  });

  it('a small window keeps the centred card 16 px from the top and left', () => {
    expect(placeCard(null, 'bottom', { width: 300, height: 200 })).toEqual({ top: 16, left: 16 });
  });

  it.each([
    ['placed high, it may grow to 16 px above the bottom', 156, 628],
    ['placed at the bottom clamp, it keeps the placed height', 494, 290],
  ])('the card %s', (_name, top, expected) => expect(cardMaxHeight(top, WINDOW)).toBe(expected));

  it.each([
    [1280, 390],
    [400, 376],
  ])('a window %i px wide draws the card %i px wide', (width, expected) => expect(cardWidth({ width, height: 800 })).toBe(expected));
});

describe('the spotlight', () => {
  it.each([
    ['grows by 6 px on every side', { top: 100, left: 200, width: 50, height: 20 }, { top: 94, left: 194, width: 62, height: 32 }],
    ['stays 4 px inside the top left corner', { top: 2, left: 1, width: 50, height: 20 }, { top: 4, left: 4, width: 62, height: 32 }],
    ['is never larger than the window less 8 px', { top: 0, left: 0, width: 1280, height: 900 }, { top: 4, left: 4, width: 1272, height: 792 }],
  ])('%s', (_name, box, expected) => expect(spotlightFor(box, WINDOW)).toEqual(expected));

  it.each([
    ['well inside', 300, 40, false],
    ['19 px from the top', 19, 40, true],
    ['20 px from the top', 20, 40, false],
    ['ending 19 px above the bottom', 741, 40, true],
    ['ending 20 px above the bottom', 740, 40, false],
  ])('an element %s scrolls into view: %s', (_name, top, height, expected) => {
    expect(needsScrollIntoView({ top, left: 10, width: 10, height }, WINDOW)).toBe(expected);
  });
});

describe('tour keys', () => {
  it.each([
    ['Escape on the chooser closes', 'Escape', 0, 0, { kind: 'close' }],
    ['Escape on a step closes', 'Escape', 3, 7, { kind: 'close' }],
    ['ArrowRight goes on', 'ArrowRight', 0, 7, { kind: 'go', index: 1 }],
    ['ArrowRight on the last step does nothing', 'ArrowRight', 6, 7, null],
    ['ArrowLeft goes back', 'ArrowLeft', 6, 7, { kind: 'go', index: 5 }],
    ['ArrowLeft on the first step does nothing', 'ArrowLeft', 0, 7, null],
    ['arrows on the chooser do nothing', 'ArrowRight', 0, 0, null],
    ['arrows with an index outside the track do nothing', 'ArrowLeft', 9, 7, null],
    ['other keys do nothing', 'Enter', 2, 7, null],
  ] as const)('%s', (_name, key, index, count, expected) => expect(tourKeyAction(key, index, count)).toEqual(expected));
});
