// The match callout's countdown: the share of its life left, from the clock rather than from
// counted ticks, so late ticks never lengthen it.
export const TOAST_DURATION_MS = 25_000;
export const TOAST_TICK_MS = 100;

export function remainingPercent(elapsedMs: number, durationMs: number): number {
  if (!(durationMs > 0)) return 0;
  return Math.max(0, 100 - (elapsedMs / durationMs) * 100);
}
