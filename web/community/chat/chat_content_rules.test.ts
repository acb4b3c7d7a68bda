import { describe, expect, it } from 'vitest';
import { bodyBetween, codeBlockKey, codeBlockOf, placedBody, splitChatContent, type ChatSegment, type DrawnSegment } from './chat_content_rules';

const text = (t: string): ChatSegment => ({ kind: 'text', text: t });
const inline = (t: string): ChatSegment => ({ kind: 'inline', text: t });
const block = (t: string, index: number): ChatSegment => ({ kind: 'block', text: t, index });

describe('a message body', () => {
  it.each<[string, string, ChatSegment[]]>([
    ['plain text', 'hello world', [text('hello world')]],
    ['HTML stays text', '<img src=x onerror=alert(1)> <b>hi</b>', [text('<img src=x onerror=alert(1)> <b>hi</b>')]],
    ['links and emphasis stay text', 'see https://x.test and **bold** @ann', [text('see https://x.test and **bold** @ann')]],
    ['inline code', 'run `make test` now', [text('run '), inline('make test'), text(' now')]],
    ['a lone backtick', 'it`s fine', [text('it`s fine')]],
    ['a fenced block, trimmed', 'before ```\n  let x = 1;\n``` after', [text('before '), block('let x = 1;', 0), text(' after')]],
    ['a language word stays the first line', '```ts\nconst a = 1;\n```', [block('ts\nconst a = 1;', 0)]],
    ['shortest match first, indexed from 0', '```a``` mid ```b```', [block('a', 0), text(' mid '), block('b', 1)]],
    ['an unclosed fence stays text', 'oops ```never closed', [text('oops ```never closed')]],
    ['HTML inside a block is text too', '```<script>x()</script>```', [block('<script>x()</script>', 0)]],
    ['inline code between blocks', '```a``` and `b`', [block('a', 0), text(' and '), inline('b')]],
    ['empty', '', []],
  ])('%s', (_name, content, expected) => {
    expect(splitChatContent(content)).toEqual(expected);
  });
});

describe('whose code block a copy mark is', () => {
  it.each<[string | null, string, boolean]>([
    [codeBlockKey('m1', 0), 'm1', true],
    [codeBlockKey('m1', 12), 'm1', true],
    [codeBlockKey('m1', 0), 'm12', false],
    // Another message whose id begins with this one's and the block marker.
    [codeBlockKey('m1_code_2', 0), 'm1', false],
    [null, 'm1', false],
  ])('%s belongs to %s: %s', (key, messageId, belongs) => expect(codeBlockOf(key, messageId)).toBe(belongs));
});

describe('a part of a body drawn whole', () => {
  // As it reads: "see " (0-4), "x" (4-5), " then " (5-11), "a\nb" (11-14), " end" (14-18).
  const body = placedBody('see `x` then ```\na\nb\n``` end');
  it.each<[string, number, number, DrawnSegment[]]>([
    ['the whole', 0, 18, [{ kind: 'text', text: 'see ' }, { kind: 'inline', text: 'x' }, { kind: 'text', text: ' then ' }, { kind: 'block', text: 'a\nb', index: 0 }, { kind: 'text', text: ' end' }]],
    ['inside one segment', 1, 3, [{ kind: 'text', text: 'ee' }]],
    ['across segments, cut at both ends', 2, 7, [{ kind: 'text', text: 'e ' }, { kind: 'inline', text: 'x' }, { kind: 'text', text: ' t' }]],
    ['a code block in part keeps its whole code', 12, 16, [{ kind: 'block', text: '\nb', index: 0, wholeCode: 'a\nb' }, { kind: 'text', text: ' e' }]],
    ['from a segment’s very start', 11, 14, [{ kind: 'block', text: 'a\nb', index: 0 }]],
    ['the end of the body', 17, 18, [{ kind: 'text', text: 'd' }]],
    ['nothing', 5, 5, []],
  ])('%s', (_name, from, to, expected) => {
    expect(bodyBetween(body, from, to)).toEqual(expected);
  });
});
