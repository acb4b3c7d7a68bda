import { describe, expect, it } from 'vitest';
import v8 from 'node:v8';
import vm from 'node:vm';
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

  it('carries the ids over even once the list appended to has been collected', async () => {
    v8.setFlagsFromString('--expose-gc');
    const collect = vm.runInNewContext('gc') as () => void;
    const ids = new Set(Array.from({ length: 1_000 }, (_, index) => `m${index}`));
    let first: { id: string }[] | null = withIds(records(...ids), ids);
    const next = appendTo(first, records('new'));
    first = null;
    collect();
    await new Promise((resolve) => setTimeout(resolve, 0));
    collect();
    expect(idsOf(next)).toBe(ids);
    expect(ids.has('new')).toBe(true);
  });

  it('indexes a list made any other way from its records', () => {
    const list = records('x', 'y');
    expect(idsOf(list)).toEqual(new Set(['x', 'y']));
    expect(idsOf(list)).toBe(idsOf(list));
  });
});

describe('an open list that keeps growing', () => {
  it('still compares with a list more appends back than it remembers, by its records', () => {
    const start = records('a');
    let list = start;
    for (let step = 0; step < 40; step++) list = appendTo(list, records(`m${step}`));
    expect(sharedPrefix(start, list)).toBe(1);
  });

  it('lets the earlier lists be collected: 1,000 appends to a 10,000-record list keep none of them', async () => {
    v8.setFlagsFromString('--expose-gc');
    const collect = vm.runInNewContext('gc') as () => void;
    let collected = 0;
    const registry = new FinalizationRegistry(() => {
      collected++;
    });
    let list = records(...Array.from({ length: 10_000 }, (_, index) => `m${index}`));
    for (let step = 0; step < 1_000; step++) {
      registry.register(list, step);
      const next = appendTo(list, records(`n${step}`));
      // What a poll does with the list it had and the one it makes.
      expect(sharedPrefix(list, next)).toBe(list.length);
      idsOf(next);
      list = next;
    }
    for (let round = 0; round < 10 && collected < 1_000; round++) {
      collect();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    expect(list).toHaveLength(11_000);
    expect(idsOf(list).size).toBe(11_000);
    expect(collected).toBe(1_000);
  });
});
