import { describe, expect, it } from 'vitest';
import { appendTo, idsOf, sharedPrefix, withIds } from './appended';

const records = (...ids: string[]) => ids.map((id) => ({ id }));

describe('sharedPrefix', () => {
  const base = records('a', 'b', 'c');
  const grown = appendTo(appendTo(base, records('d')), records('e'));
  const copy = [...base];
  it.each<[string, readonly { id: string }[], readonly { id: string }[], number]>([
    ['a list appended to, twice', base, grown, 3],
    ['the same list', base, base, 3],
    ['a copy with the same records, found by comparing', base, copy, 3],
    ['a copy with its middle record replaced', base, [base[0], { id: 'b' }, base[2]], 1],
    ['a shorter list', grown, base, 3],
    ['an unrelated list', base, records('a'), 0],
  ])('%s', (_name, previous, list, shared) => {
    expect(sharedPrefix(previous, list)).toBe(shared);
  });
});

describe('idsOf', () => {
  it('carries a list’s ids over to the lists appended to it, and the shorter list does not take the new ones', () => {
    const first = withIds(records('a', 'b'), new Set(['a', 'b']));
    const second = appendTo(first, records('c'));
    const third = appendTo(second, records('d'));
    expect([...idsOf(third)].sort()).toEqual(['a', 'b', 'c', 'd']);
    // The index went with the longest list; the first is indexed again from its own records.
    expect([...idsOf(first)].sort()).toEqual(['a', 'b']);
    expect(idsOf(second).has('d')).toBe(false);
  });

  it('indexes a list made any other way from its records', () => {
    const list = records('x', 'y');
    expect(idsOf(list)).toEqual(new Set(['x', 'y']));
    expect(idsOf(list)).toBe(idsOf(list));
  });
});
