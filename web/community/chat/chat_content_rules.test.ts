import { describe, expect, it } from 'vitest';
import { codeBlockKey, codeBlockOf, splitChatContent, type ChatSegment } from './chat_content_rules';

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
