// The list a message window draws, with its rows' estimates. A list that brings many rows not
// estimated yet (a long channel's whole list after its last messages) is estimated in slices, a
// task each, while the list drawn before stays on screen; it is drawn once every row has its
// estimate. Estimating 50,000 rows in the render that takes them in had made one task of a
// quarter of a second. A few rows more (a poll, a send) are estimated and drawn at once.
import { useEffect, useReducer, useRef } from 'react';
import { sharedPrefix } from '../../frame/lists/appended';
import { estimated, noEstimates, rowEstimates, type RowEstimates } from './message_size';

// Rows estimated in one task: a few milliseconds of work.
export const ESTIMATED_PER_TASK = 4_000;

type Estimable = { content: string; isSending?: boolean; error?: string };

export function useRowEstimates<T extends Estimable>(messages: readonly T[], continues: (before: T | undefined, record: T) => boolean): RowEstimates<T> {
  const [, wake] = useReducer((turns: number) => turns + 1, 0);
  // What the window drew last, and the list it is estimating to draw next.
  const drawn = useRef<RowEstimates<T>>(noEstimates());
  const pending = useRef<RowEstimates<T> | null>(null);
  const rule = useRef(continues);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = null;
    },
    [],
  );

  if (rule.current !== continues) {
    // Another grouping rule: every estimate is worked out again.
    rule.current = continues;
    drawn.current = noEstimates();
    pending.current = null;
  }
  if (drawn.current.list === messages && estimated(drawn.current)) return drawn.current;

  // Nothing drawn yet: the first list is drawn as soon as it can be, whole.
  const most = drawn.current.list.length === 0 ? Number.POSITIVE_INFINITY : ESTIMATED_PER_TASK;
  const base = pending.current ?? drawn.current;
  const step = rowEstimates(base, messages, continues, most);
  if (estimated(step)) {
    pending.current = null;
    // The rows before the first that differs from the list drawn keep their places (a row's
    // estimate follows from its record and the one before it).
    drawn.current = base === drawn.current ? step : { ...step, from: Math.min(step.from, sharedPrefix(drawn.current.list, step.list)) };
    return drawn.current;
  }
  pending.current = step;
  const goOn = () => {
    timer.current = null;
    const now = pending.current;
    if (!now) return;
    pending.current = rowEstimates(now, now.list, rule.current, ESTIMATED_PER_TASK);
    if (estimated(pending.current)) wake();
    else timer.current = setTimeout(goOn, 0);
  };
  if (timer.current === null) timer.current = setTimeout(goOn, 0);
  return drawn.current;
}
