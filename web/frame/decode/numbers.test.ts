// Number fields as a service may send them: numbers, or their decimal text.
import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { count, decodeOr, optionalCount, readEntries, readNumber, record, requiredNumber, within } from './fields';

// value sent → what a count field reads (default 0), what an optional one reads
const CASES: [unknown, number, number | undefined][] = [
  [12, 12, 12],
  ['12', 12, 12],
  ['0', 0, 0],
  ['-3', -3, -3],
  ['+7', 7, 7],
  ['12.50', 12.5, 12.5],
  ['007', 7, 7],
  ['', 0, undefined],
  [' 12', 0, undefined],
  ['12 ', 0, undefined],
  ['12abc', 0, undefined],
  ['1e3', 0, undefined],
  ['0x10', 0, undefined],
  ['Infinity', 0, undefined],
  ['NaN', 0, undefined],
  ['1,000', 0, undefined],
  ['.5', 0, undefined],
  ['many', 0, undefined],
  [null, 0, undefined],
  [true, 0, undefined],
  [[3], 0, undefined],
  [Number.NaN, 0, undefined],
];

describe('a number field', () => {
  const Row = record({ id: v.string(), n: count(), maybe: optionalCount() });
  it.each(CASES)('%j reads as %j (optional: %j)', (sent, counted, optional) => {
    expect(readNumber(sent)).toBe(optional);
    const row = { id: 'r', n: sent, maybe: sent };
    // Read quickly (in a list) and in full (a single record) alike.
    for (const read of [decodeOr(Row, row, null), readEntries(Row, [row])[0]]) {
      expect(read?.n).toBe(counted);
      expect(read?.maybe).toBe(optional);
    }
  });

  it('a required number fails its record for text that is no number, and reads digits', () => {
    const Balance = record({ newBalance: requiredNumber() });
    expect(decodeOr(Balance, { newBalance: '250' }, null)).toEqual({ newBalance: 250 });
    expect(decodeOr(Balance, { newBalance: 'lots' }, null)).toBeNull();
  });

  it('a number of a range reads digits and brings them into it', () => {
    const Volume = within(0, 100, 50);
    expect([v.parse(Volume, '40'), v.parse(Volume, '140'), v.parse(Volume, 'loud')]).toEqual([40, 100, 50]);
  });
});
