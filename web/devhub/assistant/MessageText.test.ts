import { describe, expect, it } from 'vitest';
import { LONGEST_SEGMENT, SEGMENT_CHARS, textSegments } from './MessageText';

const lines = (count: number, width: number) => Array.from({ length: count }, (_, n) => `${n}`.padEnd(width - 1, 'x') + '\n').join('');

describe('textSegments', () => {
  it.each([
    ['a short text is one block', 'hello\nworld', [11]],
    ['a text of exactly one block', 'x'.repeat(SEGMENT_CHARS), [SEGMENT_CHARS]],
    // 100-character lines: the first block ends with the line that crosses the block size.
    ['lines are cut after the line break past the block size', lines(200, 100), [8200, 8200, 3600]],
    ['one long line is cut at the longest block', 'y'.repeat(LONGEST_SEGMENT * 2 + 5), [LONGEST_SEGMENT, LONGEST_SEGMENT, 5]],
    ['a line break too far away counts as none', `${'z'.repeat(LONGEST_SEGMENT + 10)}\nend`, [LONGEST_SEGMENT, 14]],
  ])('%s', (_name, text, sizes) => {
    const segments = textSegments(text);
    expect(segments.map((segment) => segment.length)).toEqual(sizes);
    expect(segments.join('')).toBe(text);
  });

  it('keeps every block but the last as the text grows at its end', () => {
    const whole = lines(1000, 73);
    const early = textSegments(whole.slice(0, 300_000));
    const later = textSegments(whole);
    expect(later.slice(0, early.length - 1)).toEqual(early.slice(0, -1));
  });
});
