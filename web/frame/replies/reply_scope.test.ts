import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ReplyScope } from './reply_scope';
import { useReplyScope } from './useReplyScope';

// Each case takes a ticket on item "a", does something, then looks at the ticket and the scope.
const CASES: [string, (scope: ReplyScope<string>) => void, { current: boolean; holdsA: boolean }][] = [
  ['nothing happened', () => undefined, { current: true, holdsA: true }],
  ['the same item selected again', (scope) => scope.select('a'), { current: true, holdsA: true }],
  ['another item selected', (scope) => scope.select('b'), { current: false, holdsA: false }],
  ['away and back again', (scope) => (scope.select('b'), scope.select('a')), { current: false, holdsA: true }],
  ['renewed on the same item', (scope) => scope.renew(), { current: false, holdsA: true }],
  ['closed', (scope) => scope.close(), { current: false, holdsA: false }],
  ['a ticket of another kind taken', (scope) => scope.begin('other'), { current: true, holdsA: true }],
];

describe('a ticket taken for an item', () => {
  it.each(CASES)('after %s', (_name, act, expected) => {
    const scope = new ReplyScope('a');
    const ticket = scope.begin();
    act(scope);
    expect({ current: ticket.current(), holdsA: scope.holds('a') }).toEqual(expected);
    expect(ticket.signal.aborted).toBe(!expected.current);
    expect(ticket.key).toBe('a');
  });

  it('of a kind is superseded by the next of that kind alone', () => {
    const scope = new ReplyScope('a');
    const older = scope.begin('load');
    const plain = scope.begin();
    const newer = scope.begin('load');
    expect([older.current(), plain.current(), newer.current()]).toEqual([false, true, true]);
    expect(older.signal.aborted).toBe(true);
  });

  it('taken from a closed scope is never current, and a reopened scope gives current ones', () => {
    const scope = new ReplyScope('a');
    scope.close();
    expect([scope.begin().current(), scope.begin('load').current()]).toEqual([false, false]);
    scope.open();
    expect([scope.begin().current(), scope.begin('load').current()]).toEqual([true, true]);
  });
});

describe('useReplyScope', () => {
  it('follows a change of the rendered key, is not moved back by a render that still carries the old one, and closes on unmount', () => {
    const hook = renderHook(({ key }) => useReplyScope(key), { initialProps: { key: 'a' } });
    const scope = hook.result.current;
    const forA = scope.begin();
    hook.rerender({ key: 'b' });
    expect(hook.result.current).toBe(scope);
    expect([forA.current(), scope.key]).toEqual([false, 'b']);

    // A handler selected ahead of the render.
    scope.select('c');
    const forC = scope.begin();
    hook.rerender({ key: 'b' });
    expect([forC.current(), scope.key]).toEqual([true, 'c']);

    hook.unmount();
    expect(forC.current()).toBe(false);
  });
});
