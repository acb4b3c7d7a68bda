import { describe, expect, it } from 'vitest';
import { cutLongText, cutPosition, LONG_TEXT_LIMIT, pieceEnds } from './long_text';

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

describe('the pieces of a text drawn whole', () => {
  const pieces = (text: string, first: number, size: number) => {
    let start = 0;
    return pieceEnds(text, first, size).map((end) => text.slice(start, (start = end)));
  };

  it.each<[string, string, number, number, string[]]>([
    ['empty', '', 5, 4, ['']],
    ['the first piece is the part drawn before, the rest at the size', 'abcdefghijkl', 3, 4, ['abc', 'defg', 'hijk', 'l']],
    ['a piece ends after the last line break of its second half', 'abcdef\ngh\nijklmnop', 2, 8, ['ab', 'cdef\ngh\n', 'ijklmnop']],
    ['a line break in its first half is not used', 'ab\ncdefghijkl', 0, 8, ['ab\ncdefg', 'hijkl']],
    ['a pair that would be split goes whole to the next piece', `abc${PAIR}def`, 0, 4, ['abc', `${PAIR}de`, 'f']],
    ['a first piece cut inside a pair ends before it', `a${PAIR}bc`, 2, 3, ['a', `${PAIR}b`, 'c']],
    ['a text shorter than the first piece is one piece', 'abc', 10, 4, ['abc']],
  ])('%s', (_name, text, first, size, expected) => {
    expect(pieces(text, first, size)).toEqual(expected);
    expect(pieces(text, first, size).join('')).toBe(text);
  });
});
