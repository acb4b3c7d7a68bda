import { describe, expect, it } from 'vitest';
import { quotedLine } from './quoted_line';

describe('a quoted line', () => {
  it.each([
    ['a short line as it is', 'Fix door', 100, { line: 'Fix door', kept: 8, partial: false }],
    ['newlines, tabs and controls as one space', 'Fix\n\n\tdoor\u0000now\r\n', 100, { line: 'Fix door now', kept: 12, partial: true }],
    ['line and paragraph separators too', 'a\u2028b\u2029c', 100, { line: 'a b c', kept: 5, partial: true }],
    ['cut at the limit with an ellipsis', 'x'.repeat(10_000), 100, { line: `${'x'.repeat(100)}…`, kept: 100, partial: true }],
    ['never between the halves of a pair', `${'x'.repeat(9)}😀`, 10, { line: `${'x'.repeat(9)}…`, kept: 9, partial: true }],
  ])('%s', (_name, text, limit, expected) => expect(quotedLine(text, limit)).toEqual(expected));
});
