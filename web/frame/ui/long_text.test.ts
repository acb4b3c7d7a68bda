import { describe, expect, it } from 'vitest';
import { cutLongText, cutPosition, LONG_TEXT_LIMIT } from './long_text';

const PAIR = '\u{1F600}'; // one character, two UTF-16 units

describe('where a long text is cut', () => {
  it.each<[string, string, number, { shown: string; cut: boolean }]>([
    ['empty', '', 5, { shown: '', cut: false }],
    ['below the limit', 'abcd', 5, { shown: 'abcd', cut: false }],
    ['at the limit', 'abcde', 5, { shown: 'abcde', cut: false }],
    ['one over the limit', 'abcdef', 5, { shown: 'abcde', cut: true }],
    ['far over the limit', 'x'.repeat(1_000), 5, { shown: 'xxxxx', cut: true }],
    ['a pair that would be split goes whole to the rest', `abcd${PAIR}z`, 5, { shown: 'abcd', cut: true }],
    ['a pair that ends at the limit stays', `abc${PAIR}z`, 5, { shown: `abc${PAIR}`, cut: true }],
    ['a pair just after the limit goes to the rest', `abcde${PAIR}`, 5, { shown: 'abcde', cut: true }],
    ['a lone first half at the cut is cut like any unit', 'abcd\uD83Dz', 5, { shown: 'abcd\uD83D', cut: true }],
    ['a text of pairs at a limit of one draws nothing of them', `${PAIR}${PAIR}`, 1, { shown: '', cut: true }],
  ])('%s', (_name, text, limit, expected) => {
    expect(cutLongText(text, limit)).toEqual(expected);
  });

  it('holds 20,000 characters by default, counted as the page counts them', () => {
    expect(LONG_TEXT_LIMIT).toBe(20_000);
    const text = 'a'.repeat(LONG_TEXT_LIMIT - 1) + PAIR + 'tail';
    expect(cutPosition('a'.repeat(LONG_TEXT_LIMIT))).toBe(LONG_TEXT_LIMIT);
    expect(cutPosition(text)).toBe(LONG_TEXT_LIMIT - 1);
    expect(cutLongText('b'.repeat(LONG_TEXT_LIMIT + 1)).shown).toHaveLength(LONG_TEXT_LIMIT);
  });
});
