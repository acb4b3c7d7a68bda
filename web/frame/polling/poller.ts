// The page's one way to poll the web API. A poller asks, waits for the answer, and only then
// waits its interval before asking again, so it never has more than one request in flight,
// however slow the service is. Failures in a row stretch the wait (doubling, up to about a
// minute); the first success brings the normal rate back. A service that answers 429 or 503
// with a Retry-After is left alone that long when it is longer (at most five minutes). Once
// stopped, a poller asks nothing more, its request in flight is cancelled, and whatever that
// request still brings is dropped.
import { retryWaitOf } from './retry_after';
import { serviceReach, type ServiceReach } from './service_reach';

export const MAX_BACKOFF_MS = 60_000;

// The wait before the next request after `failures` failed ones in a row.
export function delayAfter(intervalMs: number, failures: number, maxMs = MAX_BACKOFF_MS): number {
  if (failures <= 0) return intervalMs;
  return Math.min(Math.max(intervalMs, maxMs), intervalMs * 2 ** failures);
}

export interface PollerOptions<T> {
  intervalMs: number;
  // One request; it rejects when the request failed. The signal is aborted when the poller stops.
  poll: (signal: AbortSignal) => Promise<T>;
  // What an answer does; never called for an answer that arrives after a stop.
  take: (value: T) => void;
  // Told of each failed request (after it has been counted), for a view that says so.
  onFailure?: (error: unknown) => void;
  // The first request at the start (at once, in the caller's task) rather than after one
  // interval.
  immediate?: boolean;
  maxBackoffMs?: number;
  // Where outcomes are reported; null reports nowhere.
  reach?: ServiceReach | null;
  // The clock a Retry-After date is read against.
  now?: () => number;
}

export class Poller<T> {
  private m_running = false;
  private m_timer: ReturnType<typeof setTimeout> | null = null;
  private m_request: AbortController | null = null;
  private m_inFlight: Promise<void> | null = null;
  private m_failures = 0;
  // What the last failure's Retry-After asked for.
  private m_retryWait = 0;
  private readonly m_reach: ServiceReach | null;

  constructor(private readonly options: PollerOptions<T>) {
    this.m_reach = options.reach === undefined ? serviceReach : options.reach;
  }

  get running(): boolean {
    return this.m_running;
  }

  // Failed requests since the last success.
  get failures(): number {
    return this.m_failures;
  }

  start(): void {
    if (this.m_running) return;
    this.m_running = true;
    this.m_failures = 0;
    this.m_retryWait = 0;
    if (this.options.immediate) void this.tick();
    else this.schedule(this.options.intervalMs);
  }

  stop(): void {
    this.m_running = false;
    if (this.m_timer !== null) clearTimeout(this.m_timer);
    this.m_timer = null;
    this.m_request?.abort();
    this.m_request = null;
    this.m_inFlight = null;
  }

  // Asks now (after the request in flight, if one is) and settles once that answer has been
  // taken or has failed; the rhythm then goes on from there. A stopped poller asks nothing.
  async runNow(): Promise<void> {
    if (!this.m_running) return;
    if (this.m_inFlight) {
      await this.m_inFlight;
      if (!this.m_running) return;
      if (this.m_inFlight) return this.m_inFlight;
    }
    if (this.m_timer !== null) clearTimeout(this.m_timer);
    this.m_timer = null;
    await this.tick();
  }

  private schedule(ms: number): void {
    if (this.m_timer !== null) clearTimeout(this.m_timer);
    this.m_timer = setTimeout(() => {
      this.m_timer = null;
      void this.tick();
    }, ms);
  }

  private tick(): Promise<void> {
    const request = new AbortController();
    this.m_request = request;
    const stale = () => !this.m_running || request.signal.aborted;
    const run = (async () => {
      try {
        const value = await this.options.poll(request.signal);
        if (stale()) return;
        this.options.take(value);
        this.m_failures = 0;
        this.m_retryWait = 0;
        this.m_reach?.answered();
      } catch (error) {
        if (stale()) return;
        this.m_failures += 1;
        this.m_retryWait = retryWaitOf(error, (this.options.now ?? Date.now)());
        this.m_reach?.failed(error);
        this.options.onFailure?.(error);
      } finally {
        if (this.m_request === request) {
          this.m_request = null;
          this.m_inFlight = null;
          if (this.m_running) this.schedule(Math.max(delayAfter(this.options.intervalMs, this.m_failures, this.options.maxBackoffMs), this.m_retryWait));
        }
      }
    })();
    this.m_inFlight = run;
    return run;
  }
}
