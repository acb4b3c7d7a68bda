import { describe, expect, it, vi } from 'vitest';
import { reconcileList, sameJson } from './list_merge';

describe('sameJson', () => {
  it.each([
    ['equal primitives', 'a', 'a', true],
    ['different primitives', 1, '1', false],
    ['null and an object', null, {}, false],
    ['objects in another key order', { a: 1, b: [1, { c: 2 }] }, { b: [1, { c: 2 }], a: 1 }, true],
    ['a changed nested value', { a: { b: [1, 2] } }, { a: { b: [1, 3] } }, false],
    ['an extra key', { a: 1 }, { a: 1, b: 2 }, false],
    ['a key left undefined against a missing key', { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ['an array against an object with its indexes', [1], { 0: 1 }, false],
    ['arrays of other lengths', [1, 2], [1, 2, 3], false],
  ])('%s', (_name, a, b, same) => {
    expect(sameJson(a, b)).toBe(same);
    expect(sameJson(b, a)).toBe(same);
  });
});

describe('reconcileList', () => {
  const byId = (record: { id: string }) => record.id;
  const previous = [
    { id: 'a', name: 'Ann', tags: ['x'] },
    { id: 'b', name: 'Bob', tags: [] },
    { id: 'c', name: 'Cyd', tags: ['y'] },
  ];
  const copy = () => previous.map((record) => ({ ...record, tags: [...record.tags] }));

  it('gives back the previous list itself when the reply holds the same records', () => {
    expect(reconcileList(previous, copy(), byId)).toBe(previous);
  });

  it.each([
    ['a changed record', () => copy().map((record) => (record.id === 'b' ? { ...record, name: 'Bo' } : record)), ['a', 'b', 'c'], ['b']],
    ['a new record', () => [...copy(), { id: 'd', name: 'Dee', tags: [] }], ['a', 'b', 'c', 'd'], ['d']],
    ['a removed record', () => copy().filter((record) => record.id !== 'a'), ['b', 'c'], []],
    ['another order', () => copy().reverse(), ['c', 'b', 'a'], []],
    ['a changed record among the very records the page holds', () => previous.map((record) => (record.id === 'b' ? { ...record, name: 'Bo' } : record)), ['a', 'b', 'c'], ['b']],
    ['a record moved among the very records the page holds', () => [previous[2], previous[0], previous[1]], ['c', 'a', 'b'], []],
    ['a record moved and another changed', () => [copy()[2], { ...copy()[0], name: 'Ada' }, copy()[1]], ['c', 'a', 'b'], ['a']],
  ])('keeps the unchanged records as they were after %s', (_name, next, ids, fresh) => {
    const reply = next();
    const merged = reconcileList(previous, reply, byId);
    expect(merged).not.toBe(previous);
    expect(merged.map(byId)).toEqual(ids);
    for (const record of merged) {
      const before = previous.find((entry) => entry.id === record.id);
      if (fresh.includes(record.id)) expect(record).toBe(reply.find((entry) => entry.id === record.id));
      else expect(record).toBe(before);
    }
  });

  it('takes a record changed where it was without looking the previous list up', () => {
    const long = Array.from({ length: 100 }, (_, index) => ({ id: `r${index}`, name: `n${index}` }));
    const next = long.map((record, index) => (index === 50 ? { ...record, name: 'changed' } : record));
    const keys = vi.fn(byId);
    const merged = reconcileList(long, next, keys);
    expect(merged[50]).toBe(next[50]);
    expect(merged.filter((record, index) => record !== long[index])).toEqual([next[50]]);
    expect(keys).toHaveBeenCalledTimes(2);
  });

  it('takes records under one key as equal records of the page, whichever it finds', () => {
    const twice = [previous[0], { ...previous[0] }, previous[1]];
    const merged = reconcileList(twice, [{ ...previous[0] }, { ...previous[0], name: 'Ada' }, { ...previous[1] }], byId);
    expect(merged).toEqual([previous[0], { ...previous[0], name: 'Ada' }, previous[1]]);
    expect(twice).toContain(merged[0]);
    expect(merged[2]).toBe(previous[1]);
  });

  it('an empty reply empties a list, and an empty list stays itself', () => {
    expect(reconcileList(previous, [], byId)).toEqual([]);
    const empty: typeof previous = [];
    expect(reconcileList(empty, [], byId)).toBe(empty);
  });

  it('takes a reading handed back again the same way, and still sees a record that changed since', () => {
    const reading = copy();
    expect(reconcileList(previous, reading, byId)).toBe(previous);
    expect(reconcileList(previous, reading, byId)).toBe(previous);
    // The page's record changed meanwhile (a send, an action): the same reading differs from it.
    const renamed = previous.map((record) => (record.id === 'a' ? { ...record, name: 'Ada' } : record));
    const merged = reconcileList(renamed, reading, byId);
    expect(merged).not.toBe(renamed);
    expect(merged[0]).toBe(reading[0]);
    expect(merged[1]).toBe(renamed[1]);
  });
});
