import { describe, expect, it } from 'vitest';
import { estimateRowHeight, rowEstimates } from './message_size';

type Row = { author: string; content: string };
const continues = (before: Row | undefined, row: Row) => before?.author === row.author;
const rows = (...authors: string[]): Row[] => authors.map((author, index) => ({ author, content: `line ${index}` }));
const expected = (list: Row[]) => list.map((row, index) => estimateRowHeight(row, continues(list[index - 1], row)));

describe('row estimates of a list', () => {
  it('are worked out for the rows and kept while the list stays the same', () => {
    const list = rows('a', 'a', 'b');
    const first = rowEstimates({ list: [], heights: [], from: 0 }, list, continues);
    expect(first.heights).toEqual(expected(list));
    expect(rowEstimates(first, list, continues)).toBe(first);
  });

  it.each([
    ['an append', (list: Row[]) => [...list, { author: 'b', content: 'new' }]],
    ['a change in the middle, which also moves the next row', (list: Row[]) => list.map((row, index) => (index === 1 ? { author: 'c', content: row.content } : row))],
    ['a removal', (list: Row[]) => list.filter((_, index) => index !== 0)],
  ])('follow %s', (_name, change) => {
    const list = rows('a', 'a', 'a', 'b');
    const next = change(list);
    expect(rowEstimates(rowEstimates({ list: [], heights: [], from: 0 }, list, continues), next, continues).heights).toEqual(expected(next));
  });

  it('hold for each list when two lists grew from the same one (a render that was not kept)', () => {
    const list = rows('a', 'a', 'b');
    const base = rowEstimates({ list: [], heights: [], from: 0 }, list, continues);
    const dropped = [...list, { author: 'b', content: 'dropped' }];
    const kept = [...list, { author: 'c', content: 'kept' }, { author: 'c', content: 'and more' }];
    const first = rowEstimates(base, dropped, continues);
    const second = rowEstimates(first, kept, continues);
    expect(first.heights).toEqual(expected(dropped));
    expect(second.heights).toEqual(expected(kept));
    expect(second.from).toBe(list.length);
  });

  it.each([
    ['from nothing', [] as Row[]],
    ['after a list it shares its first rows with', rows('a', 'a', 'b', 'b')],
  ])('worked out a few rows at a time, come out as at once (%s)', (_name, before) => {
    const list = [...before.slice(0, 3), ...rows('b', 'c', 'c', 'a', 'a', 'a', 'b', 'c', 'c', 'c', 'a')];
    const start = rowEstimates({ list: [], heights: [], from: 0 }, before, continues);
    let step = rowEstimates(start, list, continues, 4);
    const lengths = [step.heights.length];
    while (step.heights.length < list.length) {
      step = rowEstimates(step, list, continues, 4);
      lengths.push(step.heights.length);
    }
    expect(lengths.every((length, index) => index === 0 || length - lengths[index - 1] <= 4)).toBe(true);
    expect(step.heights).toEqual(expected(list));
    expect(step.from).toBe(Math.min(3, before.length));
  });

  it('a fenced block makes a row taller than its text alone', () => {
    const plain = estimateRowHeight({ content: 'see below' }, true);
    expect(estimateRowHeight({ content: 'see below ```\nline\nline\n```' }, true)).toBeGreaterThan(plain);
  });
});
