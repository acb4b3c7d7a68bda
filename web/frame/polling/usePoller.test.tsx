import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../testing/deferred';
import type { PollKey } from './usePoller';

const session = vi.hoisted(() => ({ steps: new Set<() => void>() }));
vi.mock('../session/session_end', () => ({
  sessionEnd: {
    onSessionEnd: (step: () => void) => {
      session.steps.add(step);
      return () => session.steps.delete(step);
    },
  },
}));

const { usePoller } = await import('./usePoller');

function endSession() {
  for (const step of [...session.steps]) step();
}

// A hook polling `key`, whose requests stay open until the test answers them.
function mount(initial: PollKey) {
  const asked: PollKey[] = [];
  const answers: ReturnType<typeof deferred<string>>[] = [];
  const taken: string[] = [];
  const view = renderHook(
    ({ key }: { key: PollKey }) =>
      usePoller(key, {
        intervalMs: 1_000,
        immediate: true,
        poll: () => {
          asked.push(key);
          const answer = deferred<string>();
          answers.push(answer);
          return answer.promise;
        },
        take: (value) => taken.push(`${String(key)}:${value}`),
      }),
    { initialProps: { key: initial } },
  );
  return { ...view, asked, answers, taken };
}

const settle = () => act(async () => undefined);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  session.steps.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('a component\'s poller', () => {
  it.each<[string, (view: ReturnType<typeof mount>) => void]>([
    ['the component goes', (view) => view.unmount()],
    ['the session ends', () => endSession()],
    ['the key is switched off', (view) => view.rerender({ key: null })],
  ])('stops when %s, and an answer that comes afterwards is dropped', async (_name, stop) => {
    const view = mount('me');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(view.asked).toEqual(['me']);
    act(() => stop(view));
    view.answers[0].resolve('late');
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(view.taken).toEqual([]);
    expect(view.asked).toEqual(['me']);
  });

  it('polls nothing without a key', async () => {
    const view = mount(null);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(view.asked).toEqual([]);
    expect(session.steps.size).toBe(0);
  });

  it('starts afresh for a new key, and the old key\'s answer lands nowhere', async () => {
    const view = mount('c1');
    await act(() => vi.advanceTimersByTimeAsync(0));
    view.rerender({ key: 'c2' });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(view.asked).toEqual(['c1', 'c2']);
    view.answers[0].resolve('old');
    view.answers[1].resolve('new');
    await settle();
    expect(view.taken).toEqual(['c2:new']);
    // Only the new key's poller is registered for the session's end.
    expect(session.steps.size).toBe(1);
  });

  it('runs now on request, after the request in flight', async () => {
    const view = mount('me');
    await act(() => vi.advanceTimersByTimeAsync(0));
    let done = false;
    act(() => void view.result.current.runNow().then(() => (done = true)));
    view.answers[0].resolve('first');
    await settle();
    expect(view.asked).toHaveLength(2);
    view.answers[1].resolve('second');
    await settle();
    expect(done).toBe(true);
    expect(view.taken).toEqual(['me:first', 'me:second']);
  });
});
