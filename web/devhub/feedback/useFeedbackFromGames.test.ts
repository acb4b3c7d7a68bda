import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FeedbackItem } from '../../frame/api/types';
import { NATIVE_EVENTS } from '../../frame/native/types';
import { reportFor, RELOAD_WAITS_MS, useFeedbackFromGames } from './useFeedbackFromGames';

const item = (title: string, content: string) => ({ id: title, appId: 'rope', category: 'bug', title, content, status: 'open' }) as FeedbackItem;

describe('the game server’s word of a report', () => {
  it.each<[string, unknown, ReturnType<typeof reportFor>]>([
    ['for this title', { appId: 'rope', category: 'bug', title: 'Stuck', content: 'On the ledge', source: 'godot_sdk' }, { title: 'Stuck', content: 'On the ledge' }],
    ['for another title', { appId: 'other', title: 'Stuck', content: 'x' }, null],
    ['for no title', { title: 'Stuck', content: 'x' }, null],
    ['without a title', { appId: 'rope', content: 'x' }, null],
    ['not an object', 'Stuck', null],
    ['nothing', null, null],
  ])('%s', (_name, payload, expected) => {
    expect(reportFor(payload, 'rope')).toEqual(expected);
  });
});

describe('following a report into the list', () => {
  let deliver: ((payload: unknown) => void) | null;
  const listen = vi.fn(async (event: string, handler: (payload: unknown) => void) => {
    if (event === NATIVE_EVENTS.inGameFeedbackReceived) deliver = handler;
    return () => {
      deliver = null;
    };
  }) as never;

  beforeEach(() => {
    vi.useFakeTimers();
    deliver = null;
  });
  afterEach(() => vi.useRealTimers());

  async function after(ms: number) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
  }

  it('loads again once the forward could be done, again while the report is missing, and stops when it is in', async () => {
    const lists: (FeedbackItem[] | null)[] = [[item('Old', 'x')], null, [item('Old', 'x'), item('Stuck', 'On the ledge')]];
    const reload = vi.fn(async () => lists.shift() ?? []);
    renderHook(() => useFeedbackFromGames('rope', reload, listen));
    await after(0);
    act(() => deliver!({ appId: 'other', title: 'Elsewhere', content: 'y' }));
    await after(RELOAD_WAITS_MS[0] * 10);
    expect(reload).not.toHaveBeenCalled();

    act(() => deliver!({ appId: 'rope', title: 'Stuck', content: 'On the ledge' }));
    await after(RELOAD_WAITS_MS[0] - 1);
    expect(reload).not.toHaveBeenCalled();
    await after(1);
    expect(reload).toHaveBeenCalledTimes(1);
    await after(RELOAD_WAITS_MS[1]);
    expect(reload).toHaveBeenCalledTimes(2);
    await after(RELOAD_WAITS_MS[2]);
    expect(reload).toHaveBeenCalledTimes(3);
    await after(60_000);
    expect(reload).toHaveBeenCalledTimes(3);
  });

  it('gives up after its last try, and a hub that is gone loads nothing', async () => {
    const reload = vi.fn(async () => [] as FeedbackItem[]);
    const hub = renderHook(() => useFeedbackFromGames('rope', reload, listen));
    await after(0);
    act(() => deliver!({ appId: 'rope', title: 'Stuck', content: 'On the ledge' }));
    await after(60_000);
    expect(reload).toHaveBeenCalledTimes(RELOAD_WAITS_MS.length);

    reload.mockClear();
    const report = deliver!;
    hub.unmount();
    act(() => report({ appId: 'rope', title: 'Again', content: 'z' }));
    await after(60_000);
    expect(reload).not.toHaveBeenCalled();
  });
});
