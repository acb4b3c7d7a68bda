import { describe, expect, it } from 'vitest';
import { subscribeNative } from './native_subscriptions';

// A fake event bus whose registrations complete when the test says so.
function fakeBus() {
  const handlers = new Map<string, (payload: unknown) => void>();
  const pending: (() => void)[] = [];
  const removed: string[] = [];
  const listen = <T,>(event: string, handler: (payload: T) => void) =>
    new Promise<() => void>((resolve) => {
      pending.push(() => {
        handlers.set(event, handler as (payload: unknown) => void);
        resolve(() => removed.push(event));
      });
    });
  return { listen, handlers, removed, completeAll: () => pending.splice(0).forEach((complete) => complete()) };
}

describe('subscribeNative', () => {
  it('delivers until cancelled and removes every registration', async () => {
    const bus = fakeBus();
    const seen: unknown[] = [];
    const subscription = subscribeNative({ a: (p) => seen.push(['a', p]), b: (p) => seen.push(['b', p]) }, bus.listen as never);
    bus.completeAll();
    await subscription.ready;
    bus.handlers.get('a')?.(1);
    subscription();
    bus.handlers.get('b')?.(2);
    expect(seen).toEqual([['a', 1]]);
    expect(bus.removed.sort()).toEqual(['a', 'b']);
  });

  it('removes a registration that completes after the cancel and ignores its deliveries', async () => {
    const bus = fakeBus();
    const seen: unknown[] = [];
    const subscription = subscribeNative({ late: (p) => seen.push(p) }, bus.listen as never);
    subscription();
    bus.completeAll();
    await subscription.ready;
    bus.handlers.get('late')?.('x');
    expect(seen).toEqual([]);
    expect(bus.removed).toEqual(['late']);
  });
});
