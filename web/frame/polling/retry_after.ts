// How long a service that is overloaded (429) or down for a while (503) asked to be left alone:
// its Retry-After header, either whole seconds or an HTTP date. A poller waits the longer of
// that and its own backoff, and never more than a few minutes, whatever the header says.
import { isApiFailure } from '../api/failures';

const MAX_RETRY_AFTER_MS = 5 * 60_000;

const SECONDS = /^\d+$/;

// The wait the header asks for, from `nowMs`; null when it says nothing readable. A date in the
// past asks for no wait.
function retryAfterMs(header: string | null | undefined, nowMs: number): number | null {
  if (typeof header !== 'string') return null;
  const value = header.trim();
  if (value === '') return null;
  if (SECONDS.test(value)) return Number(value) * 1000;
  // Only a date that names its time zone (an HTTP date ends in GMT): a bare date or number would
  // be read in the machine's own zone.
  if (!/[a-z]/i.test(value) || !/\b(GMT|UTC|Z)\b|[+-]\d{4}$/i.test(value)) return null;
  const at = Date.parse(value);
  if (Number.isNaN(at)) return null;
  return Math.max(0, at - nowMs);
}

// The wait a failed request asks for: only a 429 or 503 reply counts, capped.
export function retryWaitOf(error: unknown, nowMs: number): number {
  if (!isApiFailure(error) || (error.status !== 429 && error.status !== 503)) return 0;
  const asked = retryAfterMs(error.retryAfter, nowMs);
  return asked === null ? 0 : Math.min(asked, MAX_RETRY_AFTER_MS);
}
