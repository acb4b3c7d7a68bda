import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../testing/deferred';
import { ApiFailure, cancelledFailure, networkFailure, replyFailure, timeoutFailure } from '../api/failures';
import { delayAfter, MAX_BACKOFF_MS, Poller } from './poller';
import { ServiceReach } from './service_reach';

const down = () => networkFailure(new TypeError('Failed to fetch'));

// A poller whose requests the test answers one by one, with the times they were asked at.
function scripted(intervalMs: number, options: { immediate?: boolean; reach?: ServiceReach } = {}) {
  const asked: number[] = [];
  const open: ReturnType<typeof deferred<string>>[] = [];
  const signals: AbortSignal[] = [];
  const taken: string[] = [];
  const failed: unknown[] = [];
  const start = Date.now();
  const poller = new Poller<string>({
    intervalMs,
    immediate: options.immediate,
    reach: options.reach ?? null,
    poll: (signal) => {
      asked.push(Date.now() - start);
      signals.push(signal);
      const answer = deferred<string>();
      open.push(answer);
      return answer.promise;
    },
    take: (value) => taken.push(value),
    onFailure: (error) => failed.push(error),
  });
  return { poller, asked, open, signals, taken, failed, last: () => open[open.length - 1] };
}

const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the wait before the next request', () => {
  it.each<[string, number, number, number]>([
    ['no failure: the interval', 2_500, 0, 2_500],
    ['one failure doubles it', 2_500, 1, 5_000],
    ['three double it three times', 2_500, 3, 20_000],
    ['it stops growing at about a minute', 2_500, 10, MAX_BACKOFF_MS],
    ['an interval above the cap is never shortened', 90_000, 3, 90_000],
    ['a slow poll reaches the cap at once', 45_000, 1, MAX_BACKOFF_MS],
  ])('%s', (_name, interval, failures, expected) => {
    expect(delayAfter(interval, failures)).toBe(expected);
  });
});

describe('a poller', () => {
  it('under a stall never has a second request in flight, and goes on once the answer came', async () => {
    const s = scripted(2_500);
    s.poller.start();
    await advance(2_500);
    expect(s.asked).toEqual([2_500]);
    // The service does not answer for a minute: nothing more is asked meanwhile.
    await advance(60_000);
    expect(s.asked).toEqual([2_500]);
    s.last().resolve('late');
    await advance(0);
    expect(s.taken).toEqual(['late']);
    await advance(2_499);
    expect(s.asked).toHaveLength(1);
    await advance(1);
    expect(s.asked).toEqual([2_500, 65_000]);
    s.poller.stop();
  });

  it('backs off while requests fail and returns to its rate with the first success', async () => {
    const s = scripted(2_500, { immediate: true });
    s.poller.start();
    await advance(0);
    for (let i = 0; i < 6; i += 1) {
      s.last().reject(down());
      await advance(delayAfter(2_500, i + 1));
    }
    const gaps = s.asked.slice(1).map((time, i) => time - s.asked[i]);
    expect(gaps).toEqual([5_000, 10_000, 20_000, 40_000, 60_000, 60_000]);
    expect(s.poller.failures).toBe(6);
    s.last().resolve('back');
    await advance(2_500);
    s.last().resolve('again');
    await advance(2_500);
    const end = s.asked.slice(-3);
    expect([end[1] - end[0], end[2] - end[1]]).toEqual([2_500, 2_500]);
    expect(s.poller.failures).toBe(0);
    expect(s.taken).toEqual(['back', 'again']);
    expect(s.failed).toHaveLength(6);
    s.poller.stop();
  });

  it('once stopped asks nothing more, cancels its request and drops what it still brings', async () => {
    const s = scripted(1_000, { immediate: true });
    s.poller.start();
    await advance(0);
    s.poller.stop();
    expect(s.signals[0].aborted).toBe(true);
    s.open[0].resolve('after the stop');
    await advance(10_000);
    expect(s.taken).toEqual([]);
    expect(s.asked).toHaveLength(1);
  });

  it('a failure after the stop is not counted either', async () => {
    const reach = new ServiceReach(1);
    const s = scripted(1_000, { immediate: true, reach });
    s.poller.start();
    await advance(0);
    s.poller.stop();
    s.open[0].reject(down());
    await advance(0);
    expect(s.failed).toEqual([]);
    expect(reach.state.unreachable).toBe(false);
  });

  it('asked to run now, waits for the request in flight, then asks once more and keeps its rhythm', async () => {
    const s = scripted(10_000);
    s.poller.start();
    await advance(10_000);
    const now = s.poller.runNow();
    let settled = false;
    void now.then(() => (settled = true));
    await advance(0);
    expect(s.asked).toEqual([10_000]);
    s.open[0].resolve('first');
    await advance(0);
    expect(s.asked).toEqual([10_000, 10_000]);
    expect(settled).toBe(false);
    s.open[1].resolve('fresh');
    await advance(0);
    expect(settled).toBe(true);
    expect(s.taken).toEqual(['first', 'fresh']);
    await advance(10_000);
    expect(s.asked).toEqual([10_000, 10_000, 20_000]);
    s.poller.stop();
  });

  it('a stopped poller runs nothing when asked to', async () => {
    const s = scripted(1_000);
    await s.poller.runNow();
    expect(s.asked).toEqual([]);
  });
});

describe('a service that asks to be left alone', () => {
  // The fixed clock of these cases: a date header is read against it.
  const NOW = Date.parse('2026-12-17T23:00:00Z');
  const asked = (status: number, retryAfter: string | null) => replyFailure(status, 'Failed to load', null, retryAfter);

  // failure → the wait before the next request (interval 2.5 s, one failure: own backoff 5 s)
  it.each<[string, unknown, number]>([
    ['429 with seconds longer than the backoff', asked(429, '30'), 30_000],
    ['503 with seconds longer than the backoff', asked(503, '120'), 120_000],
    ['seconds shorter than the backoff: the backoff', asked(429, '2'), 5_000],
    ['an HTTP date', asked(503, 'Thu, 17 Dec 2026 23:01:30 GMT'), 90_000],
    ['a date already past: the backoff', asked(429, 'Thu, 17 Dec 2026 22:00:00 GMT'), 5_000],
    ['absent: the backoff', asked(429, null), 5_000],
    ['unreadable: the backoff', asked(503, 'soon'), 5_000],
    ['a date without its zone: the backoff', asked(503, '2026-12-17 23:01:30'), 5_000],
    ['a day in seconds: five minutes at most', asked(429, '86400'), 300_000],
    ['a date next year: five minutes at most', asked(503, 'Fri, 17 Dec 2027 23:00:00 GMT'), 300_000],
    ['another status with a header: the backoff', asked(500, '600'), 5_000],
    ['no reply at all: the backoff', down(), 5_000],
  ])('%s', async (_name, failure, wait) => {
    vi.setSystemTime(NOW);
    const s = scripted(2_500, { immediate: true });
    s.poller.start();
    await advance(0);
    s.last().reject(failure);
    await advance(wait - 1);
    expect(s.asked).toHaveLength(1);
    await advance(1);
    expect(s.asked).toEqual([0, wait]);
    s.poller.stop();
  });

  it('after the wait and a success, the poller keeps its own rate again', async () => {
    const s = scripted(2_500, { immediate: true });
    s.poller.start();
    await advance(0);
    s.last().reject(asked(429, '60'));
    await advance(60_000);
    s.last().resolve('back');
    await advance(2_500);
    expect(s.asked).toEqual([0, 60_000, 62_500]);
    s.poller.stop();
  });
});

describe('what polls tell of the service', () => {
  const served = (status: number) => replyFailure(status, 'Failed to load');

  // outcomes in order → unreachable afterwards
  it.each<[string, unknown[], boolean]>([
    ['one lost poll is a hiccup', [down()], false],
    ['two in a row: the service is away', [down(), timeoutFailure(30_000)], true],
    ['a gateway error page counts', [served(502), served(504)], true],
    ['an answer between them resets the count', [down(), 'answer', down()], false],
    ['a refusal is an answer', [down(), served(403), down()], false],
    ['a cancelled request says nothing', [down(), cancelledFailure(), down()], true],
    ['the first answer ends it', [down(), down(), 'answer'], false],
    ['a refusal ends it too', [down(), down(), served(401)], false],
  ])('%s', (_name, outcomes, unreachable) => {
    const reach = new ServiceReach();
    for (const outcome of outcomes) {
      if (outcome === 'answer') reach.answered();
      else reach.failed(outcome);
    }
    expect(reach.state.unreachable).toBe(unreachable);
  });

  it('tells its listeners when the service goes and when it is back, with the cause', () => {
    const reach = new ServiceReach();
    const heard: (string | null)[] = [];
    reach.subscribe((state) => heard.push(state.unreachable ? (state.failure as ApiFailure).causeText : null));
    reach.failed(down());
    reach.failed(down());
    reach.failed(down());
    reach.failed(timeoutFailure(30_000));
    reach.answered();
    reach.answered();
    expect(heard).toEqual(['the web service cannot be reached', 'the web service did not answer within 30 seconds', null]);
  });

  it('tells of each success, and of no refusal', () => {
    const reach = new ServiceReach();
    let successes = 0;
    const stop = reach.onSuccess(() => successes++);
    reach.failed(down());
    reach.failed(replyFailure(403, 'Forbidden'));
    reach.answered();
    reach.answered();
    stop();
    reach.answered();
    expect(successes).toBe(2);
  });

  it('a poller reports each outcome', async () => {
    const reach = new ServiceReach();
    const s = scripted(1_000, { immediate: true, reach });
    s.poller.start();
    await advance(0);
    s.last().reject(down());
    await advance(2_000);
    s.last().reject(down());
    await advance(0);
    expect(reach.state.unreachable).toBe(true);
    await advance(4_000);
    s.last().resolve('up');
    await advance(0);
    expect(reach.state.unreachable).toBe(false);
    s.poller.stop();
  });
});
