import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MatchBeacon } from '../../frame/api/types';
import { MatchBeaconToast } from './MatchBeaconToast';
import { remainingPercent } from './toast_rules';

const beacon = (fields: Partial<MatchBeacon> = {}) =>
  ({ id: 'b1', appId: 'vantrel', appName: 'Vantrel', appIconUrl: 'https://img.test/v.png', hostDisplayName: 'Ann', currentPlayers: 2, maxPlayers: 8, mode: 'ranked', bountyBucks: 50, sessionId: 's1', ...fields }) as MatchBeacon;
const width = () => screen.getByTestId('beacon-countdown').style.width;
const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

beforeEach(() => vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it.each<[number, number, number]>([
  [0, 25_000, 100],
  [12_500, 25_000, 50],
  [30_000, 25_000, 0],
  [10, 0, 0],
])('after %i ms of %i, %i percent is left', (elapsed, duration, left) => expect(remainingPercent(elapsed, duration)).toBe(left));

describe('the countdown', () => {
  it('dismisses once after 25 s, counted from the clock even when ticks come late', () => {
    const onDismiss = vi.fn();
    render(<MatchBeaconToast beacon={beacon()} onJoin={vi.fn()} onDismiss={onDismiss} />);
    tick(12_500);
    expect(width()).toBe('50%');
    // The page was busy: the clock moved on without a single tick.
    vi.setSystemTime(Date.now() + 12_500);
    tick(100);
    expect(onDismiss).toHaveBeenCalledTimes(1);
    expect(onDismiss).toHaveBeenCalledWith('b1');
    tick(5_000);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it('a new render of the same beacon does not restart it; a new beacon gets its full time', () => {
    const onDismiss = vi.fn();
    const view = render(<MatchBeaconToast beacon={beacon()} onJoin={vi.fn()} onDismiss={onDismiss} />);
    tick(20_000);
    view.rerender(<MatchBeaconToast beacon={beacon({ currentPlayers: 3 })} onJoin={vi.fn()} onDismiss={onDismiss} />);
    tick(5_000);
    expect(onDismiss).toHaveBeenCalledWith('b1');

    const next = vi.fn();
    view.rerender(<MatchBeaconToast beacon={beacon({ id: 'b2' })} onJoin={vi.fn()} onDismiss={next} />);
    tick(24_000);
    expect(next).not.toHaveBeenCalled();
    tick(1_000);
    expect(next).toHaveBeenCalledWith('b2');
  });

  it('a shorter duration given by the host restarts it', () => {
    const onDismiss = vi.fn();
    const view = render(<MatchBeaconToast beacon={beacon()} onJoin={vi.fn()} onDismiss={onDismiss} />);
    tick(10_000);
    view.rerender(<MatchBeaconToast beacon={beacon()} onJoin={vi.fn()} onDismiss={onDismiss} durationMs={2_000} />);
    tick(1_000);
    expect(width()).toBe('50%');
    tick(1_000);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });
});

describe('what the toast shows', () => {
  it('no player count for a beacon without a room size', () => {
    render(<MatchBeaconToast beacon={beacon({ currentPlayers: 0, maxPlayers: 0 })} onJoin={vi.fn()} onDismiss={vi.fn()} />);
    expect(screen.getByTestId('match-beacon-toast').textContent).not.toContain('Players');
  });

  it('the callout with its bounty, and the buttons hand back the beacon or its id', () => {
    const onJoin = vi.fn();
    const onDismiss = vi.fn();
    const shown = beacon();
    render(<MatchBeaconToast beacon={shown} onJoin={onJoin} onDismiss={onDismiss} />);
    const toast = screen.getByTestId('match-beacon-toast');
    for (const text of ['Match Callout Available', 'Vantrel', 'Host: Ann', '2/8 Players', 'ranked', '+50 Tovren Bucks', 'Earned automatically when you join this match!']) expect(toast.textContent).toContain(text);
    expect(screen.getByRole('img', { name: 'Vantrel' }).getAttribute('src')).toBe('https://img.test/v.png');
    fireEvent.click(screen.getByRole('button', { name: 'Join & Launch Match' }));
    expect(onJoin).toHaveBeenCalledWith(shown);
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    fireEvent.click(screen.getByTitle('Dismiss notification'));
    expect(onDismiss.mock.calls).toEqual([['b1'], ['b1']]);
  });

  it('without bounty, icon, name or mode it shows the placeholder and the title id', () => {
    render(<MatchBeaconToast beacon={beacon({ bountyBucks: 0, appIconUrl: '', appName: '', mode: '' })} onJoin={vi.fn()} onDismiss={vi.fn()} />);
    expect(screen.queryByTestId('beacon-bounty')).toBeNull();
    expect(screen.getByTestId('beacon-icon-placeholder')).toBeTruthy();
    expect(screen.getByTestId('beacon-name').textContent).toBe('vantrel');
    expect(screen.queryByText('ranked')).toBeNull();
  });
});
