// A component's poller. It runs while `key` is set (an account, a channel, a conversation: what
// is polled) and starts afresh when the key changes; it stops when the component goes and when
// the account's session ends, before its token does. The latest `poll` and `take` of each render
// are used, so they may read the component's current state.
import { useCallback, useEffect, useRef } from 'react';
import { sessionEnd } from '../session/session_end';
import { Poller } from './poller';

export interface PollSpec<T> {
  intervalMs: number;
  poll: (signal: AbortSignal) => Promise<T>;
  take: (value: T) => void;
  onFailure?: (error: unknown) => void;
  // The first request when the poller starts, rather than one interval later.
  immediate?: boolean;
}

export interface PollControl {
  // Asks now, after the request in flight if there is one; settles with that answer.
  runNow: () => Promise<void>;
}

// An off key: nothing is polled.
export type PollKey = string | number | null | undefined | false;

export function usePoller<T>(key: PollKey, spec: PollSpec<T>): PollControl {
  const latest = useRef(spec);
  latest.current = spec;
  const poller = useRef<Poller<T> | null>(null);
  const on = key !== null && key !== undefined && key !== false;

  useEffect(() => {
    if (!on) return;
    const current = new Poller<T>({
      intervalMs: latest.current.intervalMs,
      immediate: latest.current.immediate,
      poll: (signal) => latest.current.poll(signal),
      take: (value) => latest.current.take(value),
      onFailure: (error) => latest.current.onFailure?.(error),
    });
    poller.current = current;
    current.start();
    const stopOnEnd = sessionEnd.onSessionEnd(() => current.stop());
    return () => {
      stopOnEnd();
      current.stop();
      if (poller.current === current) poller.current = null;
    };
  }, [on, key, spec.intervalMs, spec.immediate]);

  const runNow = useCallback(() => poller.current?.runNow() ?? Promise.resolve(), []);
  return { runNow };
}
