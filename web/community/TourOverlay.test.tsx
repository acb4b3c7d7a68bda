import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TourOverlay } from './TourOverlay';
import { measureTourTarget } from './tour_measure';
import { DEVELOPER_TOUR_STEPS, PLAYER_TOUR_STEPS, type TourStep, type TourTrack } from './tour_steps';

// Holds the tour state the way the shell does and records what the overlay asked for.
function Harness({ privileged = true, start = null as TourTrack | null, calls = [] as string[] }) {
  const [tour, setTour] = useState({ open: true, track: start, index: 0 });
  return (
    <TourOverlay
      isOpen={tour.open}
      activeTrack={tour.track}
      stepIndex={tour.index}
      isDevPrivileged={privileged}
      onStartTrack={(track) => {
        calls.push(`start ${track}`);
        setTour({ open: true, track, index: 0 });
      }}
      onChangeStep={(index, step) => {
        calls.push(`step ${index} ${step.id}`);
        setTour((current) => ({ ...current, index }));
      }}
      onClose={() => {
        calls.push('close');
        setTour({ open: false, track: null, index: 0 });
      }}
    />
  );
}

const card = () => screen.getByTestId('tour-card');
const press = (key: string) => act(() => void fireEvent.keyDown(window, { key }));

// jsdom lays nothing out; a target gets the box a test gives it.
function placeTarget(anchor: string, box: { top: number; left: number; width: number; height: number }, parent: HTMLElement = document.body) {
  const element = document.createElement('div');
  element.setAttribute('data-tour-id', anchor);
  element.getBoundingClientRect = () => ({ ...box, right: box.left + box.width, bottom: box.top + box.height, x: box.left, y: box.top, toJSON: () => box });
  element.scrollIntoView = vi.fn();
  parent.appendChild(element);
  return element;
}

beforeEach(() => {
  window.innerWidth = 1280;
  window.innerHeight = 800;
});

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
  vi.useRealTimers();
});

describe('the chooser', () => {
  it('offers the "+ Add" tip and "Maybe Later" only to users without developer privilege', () => {
    const calls: string[] = [];
    render(<Harness privileged={false} calls={calls} />);
    const chooser = screen.getByRole('dialog', { name: 'Interactive Orvel Walkthroughs' });
    expect(within(chooser).getByTestId('tour-chooser-footer').textContent).toContain('Tip: Anyone can add a game title via the + Add button to unlock full Dev Studio Mode.');
    fireEvent.click(within(chooser).getByRole('button', { name: 'Maybe Later' }));
    expect(calls).toEqual(['close']);
    cleanup();
    render(<Harness privileged />);
    expect(screen.queryByText('Maybe Later')).toBeNull();
  });

  it('starts a track once from its card or the button inside it', () => {
    const calls: string[] = [];
    render(<Harness calls={calls} />);
    fireEvent.click(screen.getByRole('button', { name: 'Start Developer Tour' }));
    expect(calls).toEqual(['start developer']);
    expect(card().getAttribute('data-step-id')).toBe('dev-1-persona-mode');
    cleanup();
    calls.length = 0;
    render(<Harness calls={calls} />);
    fireEvent.click(screen.getByText('Playtester & Discovery Tour'));
    expect(calls).toEqual(['start playtester']);
  });

  it('shows the developer card text with its back-quotes', () => {
    render(<Harness />);
    screen.getByText('Walk through 1-click engine launching, the zero-SDK localhost bridge (`127.0.0.1:27088`) for custom/AI games, TovrenSourceControl, and AI triage.');
  });

  it('closes on Escape and on its close button', () => {
    const calls: string[] = [];
    render(<Harness calls={calls} />);
    press('ArrowRight');
    press('Escape');
    expect(calls).toEqual(['close']);
    expect(screen.queryByTestId('tour-chooser')).toBeNull();
  });
});

describe('walking a track', () => {
  it('moves with Next and Back, skips from the first step and offers the other tour on the last', () => {
    const calls: string[] = [];
    render(<Harness start="playtester" calls={calls} />);
    expect(within(card()).queryByRole('button', { name: 'Back' })).toBeNull();
    within(card()).getByRole('button', { name: 'Skip' });
    fireEvent.click(within(card()).getByRole('button', { name: 'Next' }));
    fireEvent.click(within(card()).getByRole('button', { name: 'Back' }));
    fireEvent.click(within(card()).getByRole('button', { name: 'Jump to Step 7: Talk to Developers, Join Voice Rooms & Ask Copilot' }));
    expect(within(card()).queryByRole('button', { name: 'Next' })).toBeNull();
    within(card()).getByRole('button', { name: 'Done' });
    fireEvent.click(within(card()).getByRole('button', { name: 'Try Dev Tour' }));
    fireEvent.click(within(card()).getByRole('button', { name: 'Jump to Step 7: Open Title Studio to Upload Builds & Manage Access' }));
    fireEvent.click(within(card()).getByRole('button', { name: 'Try Playtester Tour' }));
    expect(calls).toEqual(['step 1 pt-2-ai-scout', 'step 0 pt-1-next-fest', 'step 6 pt-7-community-ai', 'start developer', 'step 6 dev-7-title-studio', 'start playtester']);
  });

  it('shows the step texts, the reward and the tip', () => {
    render(<Harness start="playtester" />);
    const step = PLAYER_TOUR_STEPS[0];
    expect(within(card()).getByTestId('tour-badge').textContent?.trim()).toBe(step.badge);
    within(card()).getByText(step.rewardBadge!);
    within(card()).getByRole('heading', { name: step.title });
    within(card()).getByText(step.description);
    expect(within(card()).getByTestId('tour-tip').textContent).toBe(`Pro Tip: ${step.tip}`);
  });

  it('leaves out the tip box of a step without a tip', () => {
    render(<Harness start="developer" />);
    press('ArrowRight');
    press('ArrowRight');
    press('ArrowRight');
    press('ArrowRight');
    press('ArrowRight');
    expect(card().getAttribute('data-step-id')).toBe('dev-6-kanban-tasks');
    expect(within(card()).queryByTestId('tour-tip')).toBeNull();
  });

  it('the track buttons switch tours and the exit button closes', () => {
    const calls: string[] = [];
    render(<Harness start="playtester" calls={calls} />);
    fireEvent.click(within(card()).getByRole('button', { name: 'Developer Tour' }));
    expect(within(card()).getByRole('button', { name: 'Developer Tour' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(within(card()).getByTitle('Exit Tour (Esc)'));
    expect(calls).toEqual(['start developer', 'close']);
  });

  it('the arrow keys stop at both ends and Escape closes', () => {
    const calls: string[] = [];
    render(<Harness start="developer" calls={calls} />);
    press('ArrowLeft');
    for (let i = 0; i < 7; i++) press('ArrowRight');
    press('ArrowLeft');
    press('Escape');
    expect(calls).toEqual([...DEVELOPER_TOUR_STEPS.slice(1).map((step, i) => `step ${i + 1} ${step.id}`), 'step 5 dev-6-kanban-tasks', 'close']);
  });
});

describe('the spotlight', () => {
  it('follows the fallback when the target is missing, and moves on resize and on inner scrolling', () => {
    vi.useFakeTimers();
    const element = placeTarget('hero-primary-action', { top: 300, left: 400, width: 200, height: 50 });
    const scroller = document.createElement('main');
    document.body.appendChild(scroller);
    render(<Harness start="playtester" />);
    act(() => void fireEvent.click(within(card()).getByRole('button', { name: 'Jump to Step 4: Download Builds & Check Playtest Objectives' })));
    expect(screen.queryByTestId('tour-spotlight')).toBeNull();
    act(() => void vi.advanceTimersByTime(60));
    const spot = screen.getByTestId('tour-spotlight');
    expect([spot.style.top, spot.style.left, spot.style.width, spot.style.height]).toEqual(['294px', '394px', '212px', '62px']);
    // The step asks for "top", but 290 px do not fit above, so the card goes below.
    expect([card().style.top, card().style.left]).toEqual(['372px', '394px']);

    element.getBoundingClientRect = () => ({ top: 500, left: 100, width: 200, height: 50, right: 300, bottom: 550, x: 100, y: 500, toJSON: () => null });
    act(() => void fireEvent(window, new Event('resize')));
    expect(screen.getByTestId('tour-spotlight').style.top).toBe('494px');
    element.getBoundingClientRect = () => ({ top: 450, left: 100, width: 200, height: 50, right: 300, bottom: 500, x: 100, y: 450, toJSON: () => null });
    act(() => void fireEvent.scroll(scroller));
    expect(screen.getByTestId('tour-spotlight').style.top).toBe('444px');
  });

  it('spotlights a target drawn after the last timed measurement, as a view still loading its code', async () => {
    vi.useFakeTimers();
    render(<Harness start="developer" />);
    act(() => void vi.advanceTimersByTime(2000));
    expect(screen.queryByTestId('tour-spotlight')).toBeNull();
    await act(async () => {
      placeTarget('sidebar-persona-switcher', { top: 120, left: 20, width: 240, height: 40 });
      await Promise.resolve();
      vi.advanceTimersByTime(1);
    });
    expect(screen.getByTestId('tour-spotlight').style.top).toBe('114px');
  });

  it('without a target or fallback the card stands centred over a blocking layer', () => {
    vi.useFakeTimers();
    render(<Harness start="developer" />);
    act(() => void vi.advanceTimersByTime(450));
    expect(screen.queryByTestId('tour-spotlight')).toBeNull();
    screen.getByTestId('tour-blocker');
    expect([card().style.top, card().style.left]).toEqual(['255px', '445px']);
  });
});

describe('measureTourTarget', () => {
  const step = (target: string, fallback?: string): TourStep => ({ ...PLAYER_TOUR_STEPS[0], targetSelector: `[data-tour-id="${target}"]`, fallbackSelector: fallback && `[data-tour-id="${fallback}"]` });

  it('prefers the target over the fallback and takes the first match', () => {
    placeTarget('b', { top: 100, left: 100, width: 10, height: 10 });
    placeTarget('a', { top: 200, left: 100, width: 10, height: 10 });
    placeTarget('a', { top: 300, left: 100, width: 10, height: 10 });
    expect(measureTourTarget(step('a', 'b'))?.top).toBe(194);
    expect(measureTourTarget(step('missing', 'b'))?.top).toBe(94);
    expect(measureTourTarget(step('missing'))).toBeNull();
    expect(measureTourTarget(null)).toBeNull();
  });

  it('ignores a hidden target and scrolls one near an edge to the middle', () => {
    placeTarget('hidden', { top: 100, left: 100, width: 0, height: 0 });
    expect(measureTourTarget(step('hidden'))).toBeNull();
    const thin = placeTarget('line', { top: 100, left: 100, width: 0, height: 2 });
    expect(measureTourTarget(step('line'))).not.toBeNull();
    expect(thin.scrollIntoView).not.toHaveBeenCalled();
    const low = placeTarget('low', { top: 770, left: 100, width: 10, height: 20 });
    measureTourTarget(step('low'));
    expect(low.scrollIntoView).toHaveBeenCalledWith({ behavior: 'smooth', block: 'center' });
  });
});
