import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../testing/deferred';
import { BEACON_MIN_GAP_MS, BeaconSlot } from './beacon_slot';

// A slot against a service the test answers creation by creation, with the beacons it holds.
function service() {
  const created: { payload: string; at: number; answer: ReturnType<typeof deferred<string | null>> }[] = [];
  const cancelled: string[] = [];
  const failures: unknown[] = [];
  const start = Date.now();
  const slot = new BeaconSlot<string, string>({
    create: (payload) => {
      const answer = deferred<string | null>();
      created.push({ payload, at: Date.now() - start, answer });
      return answer.promise;
    },
    cancel: (id) => cancelled.push(id),
    now: () => Date.now(),
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    onCreateFailed: (error) => failures.push(error),
  });
  // Answers creation `index` with the id "b<index>".
  const answered: string[] = [];
  const answer = async (index: number) => {
    answered.push(`b${index}`);
    created[index].answer.resolve(`b${index}`);
    await vi.advanceTimersByTimeAsync(0);
  };
  // What the service holds: every beacon it created and nobody cancelled.
  const live = () => answered.filter((id) => !cancelled.includes(id));
  return { slot, created, cancelled, failures, answer, live };
}

const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the beacon slot', () => {
  it('creates a posted beacon at once and holds it as the live one', async () => {
    const s = service();
    s.slot.post('p1');
    expect(s.created.map((c) => [c.payload, c.at])).toEqual([['p1', 0]]);
    await s.answer(0);
    expect(s.slot.live).toBe('b0');
    expect(s.cancelled).toEqual([]);
  });

  it('replaces the live beacon: the previous one is cancelled as the next is created', async () => {
    const s = service();
    s.slot.post('p1');
    await s.answer(0);
    await advance(BEACON_MIN_GAP_MS);
    s.slot.post('p2');
    expect(s.cancelled).toEqual(['b0']);
    expect(s.created.map((c) => c.payload)).toEqual(['p1', 'p2']);
    await s.answer(1);
    expect(s.slot.live).toBe('b1');
    expect(s.live()).toEqual(['b1']);
  });

  it('coalesces a burst: one creation in flight, the latest payload wins, at most one per gap', async () => {
    const s = service();
    for (let index = 0; index < 200; index++) s.slot.post(`p${index}`);
    expect(s.created.map((c) => c.payload)).toEqual(['p0']);
    // Answered slowly: nothing more leaves while it is on its way, whatever the gap.
    await advance(5_000);
    expect(s.created).toHaveLength(1);
    await s.answer(0);
    // The gap since the first start has passed: the latest one goes now, replacing the first.
    expect(s.created.map((c) => c.payload)).toEqual(['p0', 'p199']);
    expect(s.cancelled).toEqual(['b0']);
    await s.answer(1);
    expect(s.live()).toEqual(['b1']);
  });

  it('spaces creations by the gap even when the service answers at once', async () => {
    const s = service();
    s.slot.post('p1');
    await s.answer(0);
    s.slot.post('p2');
    s.slot.post('p3');
    expect(s.created).toHaveLength(1);
    await advance(BEACON_MIN_GAP_MS - 1);
    expect(s.created).toHaveLength(1);
    await advance(1);
    expect(s.created.map((c) => [c.payload, c.at])).toEqual([
      ['p1', 0],
      ['p3', BEACON_MIN_GAP_MS],
    ]);
    expect(s.cancelled).toEqual(['b0']);
  });

  it.each([
    ['before it is answered: the id it returns is cancelled', false],
    ['after it is answered: the live one is cancelled', true],
  ])('a cancellation %s', async (_name, answeredFirst) => {
    const s = service();
    s.slot.post('p1');
    if (answeredFirst) await s.answer(0);
    s.slot.withdraw();
    if (!answeredFirst) {
      expect(s.cancelled).toEqual([]);
      await s.answer(0);
    }
    expect(s.cancelled).toEqual(['b0']);
    expect(s.slot.live).toBeNull();
    expect(s.live()).toEqual([]);
  });

  it('a cancellation drops a beacon still waiting for its turn', async () => {
    const s = service();
    s.slot.post('p1');
    s.slot.post('p2');
    s.slot.withdraw();
    await s.answer(0);
    await advance(BEACON_MIN_GAP_MS * 3);
    expect(s.created.map((c) => c.payload)).toEqual(['p1']);
    expect(s.cancelled).toEqual(['b0']);
  });

  it('a failed creation is told, and the next posted beacon still goes', async () => {
    const s = service();
    s.slot.post('p1');
    s.slot.post('p2');
    s.created[0].answer.reject(new Error('Failed to broadcast match beacon'));
    await advance(BEACON_MIN_GAP_MS);
    expect(s.failures).toHaveLength(1);
    expect(s.created.map((c) => c.payload)).toEqual(['p1', 'p2']);
    await s.answer(1);
    expect(s.slot.live).toBe('b1');
  });

  it('once closed, withdraws what it holds and sends nothing posted afterwards', async () => {
    const s = service();
    s.slot.post('p1');
    s.slot.close();
    s.slot.post('p2');
    await s.answer(0);
    await advance(BEACON_MIN_GAP_MS * 2);
    expect(s.created.map((c) => c.payload)).toEqual(['p1']);
    expect(s.cancelled).toEqual(['b0']);
  });
});
