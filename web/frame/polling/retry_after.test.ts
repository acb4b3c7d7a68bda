// The client's reading of a refusal with Retry-After reaches the poller's wait.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { harness } from '../testing/api_fakes';
import { Poller } from './poller';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(Date.parse('2026-12-17T23:00:00Z'));
});
afterEach(() => vi.useRealTimers());

describe('a poll of the web API refused with Retry-After', () => {
  it.each<[string, number, Record<string, string>, number]>([
    ['429, seconds', 429, { 'Retry-After': '40' }, 40_000],
    ['503, an HTTP date', 503, { 'Retry-After': 'Thu, 17 Dec 2026 23:02:00 GMT' }, 120_000],
    ['429 without the header: its own backoff', 429, {}, 24_000],
    ['503 asking for an hour: five minutes', 503, { 'Retry-After': '3600' }, 300_000],
  ])('%s', async (_name, status, headers, wait) => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ status, body: { error: 'Slow down' }, headers }));
    const poller = new Poller({ intervalMs: 12_000, immediate: true, reach: null, poll: (signal) => h.client.getActiveMatchBeacons({ strict: true, signal }), take: () => undefined });
    poller.start();
    await vi.advanceTimersByTimeAsync(wait - 1);
    expect(h.calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.calls).toHaveLength(2);
    poller.stop();
  });
});
