import { describe, expect, it } from 'vitest';
import { DEVELOPER_TOUR_STEPS, PLAYER_TOUR_STEPS, tourStepsFor } from './tour_steps';

// The elements of the page that carry a data-tour-id.
const ANCHORS = [
  'sidebar-brand-header',
  'sidebar-persona-switcher',
  'sidebar-studio-btn',
  'sidebar-greenlight',
  'sidebar-utility-strip',
  'hero-primary-action',
  'hero-feedback-btn',
  'packaged-status-card',
  'packaged-beacon-bar',
  'dev-sync-launch-bar',
  'dev-source-control-panel',
  'dev-copy-ai-sdk',
  'dev-subtab-tasks',
  'dev-subtab-feedback',
  'browse-next-fest-controls',
  'browse-ai-discovery',
];
const anchorOf = (selector: string) => /^\[data-tour-id="([a-z-]+)"\]$/.exec(selector)?.[1];

describe.each([
  ['playtester', PLAYER_TOUR_STEPS],
  ['developer', DEVELOPER_TOUR_STEPS],
])('the %s tour', (track, steps) => {
  it('has seven steps, numbered in order, with distinct ids', () => {
    expect(tourStepsFor(track)).toBe(steps);
    expect(steps.map((step) => step.badge.split(' • ')[0])).toEqual([1, 2, 3, 4, 5, 6, 7].map((n) => `Step ${n} of 7`));
    expect(new Set(steps.map((step) => step.id)).size).toBe(7);
  });

  it('points only at anchors the page carries', () => {
    for (const step of steps) {
      expect(ANCHORS).toContain(anchorOf(step.targetSelector));
      if (step.fallbackSelector !== undefined) expect(ANCHORS).toContain(anchorOf(step.fallbackSelector));
    }
  });
});

it.each([null, 'studio', ''])('the track %j has no steps', (track) => expect(tourStepsFor(track)).toEqual([]));
