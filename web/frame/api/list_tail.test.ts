// The last entries of a list found from the end of a reply's text are exactly the ones reading
// the whole text gives, whatever its texts hold (quotes, backslashes, brackets, commas), and the
// search gives up wherever the list is not the reply record's last field.
import { describe, expect, it } from 'vitest';
import { listTail } from './list_tail';

// A small generator of a fixed seed (mulberry32), so every run walks the same texts.
function randomFrom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), state | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Texts made of the characters that matter to a walk through JSON.
const PIECES = ['"', '\\', '\\\\', '\\"', '[', ']', '{', '}', ',', ':', ' ', '\n', 'a', 'é', '"]}', '\\u0022', '😀'];

function value(random: () => number, depth: number): unknown {
  const roll = random();
  if (depth > 2 || roll < 0.3) {
    const kind = Math.floor(random() * 5);
    if (kind === 0) return Math.floor(random() * 2000) - 1000;
    if (kind === 1) return random() < 0.5;
    if (kind === 2) return null;
    if (kind === 3) return random() * 10;
    return Array.from({ length: Math.floor(random() * 6) }, () => PIECES[Math.floor(random() * PIECES.length)]).join('');
  }
  if (roll < 0.6) return Array.from({ length: Math.floor(random() * 4) }, () => value(random, depth + 1));
  const record: Record<string, unknown> = {};
  for (let key = 0; key < Math.floor(random() * 4); key++) record[`${PIECES[Math.floor(random() * PIECES.length)]}${key}`] = value(random, depth + 1);
  return record;
}

describe('listTail', () => {
  it.each([0, 1, 2, 3, 4, 5, 6, 7])('finds the entries reading the whole text gives (world %i)', (seed) => {
    const random = randomFrom(seed + 1);
    const list = Array.from({ length: 40 + Math.floor(random() * 40) }, () => value(random, 0));
    for (const text of [JSON.stringify({ messages: list }), JSON.stringify({ messages: list }, null, seed % 3)]) {
      for (const wanted of [1, 7, list.length - 1]) expect(listTail(text, text, 'messages', wanted)).toEqual({ entries: list.slice(list.length - wanted) });
    }
  });

  // A long reply's end is read alone: wherever the part read starts (inside a text, between a
  // backslash and what it escapes), the entries found are the list's own, or none.
  it.each([0, 1, 2, 3])('finds the same entries in any last part of the text that holds them (world %i)', (seed) => {
    const random = randomFrom(seed + 11);
    const list = Array.from({ length: 60 }, () => value(random, 0));
    const text = JSON.stringify({ messages: list });
    const head = text.slice(0, 20);
    const expected = { entries: list.slice(list.length - 5) };
    const holding = text.length - JSON.stringify(list.slice(list.length - 6)).length;
    for (let from = 1; from < text.length; from++) {
      const found = listTail(head, text.slice(from), 'messages', 5);
      if (found !== null || from < holding) expect(found).toEqual(expected);
    }
  });

  it.each<[string, string, number, unknown[] | null]>([
    ['entries of every kind', '{"messages":[1,"a",[2,3],{"x":"}"},null,true,-0.5e3]}', 4, [{ x: '}' }, null, true, -500]],
    ['texts ending in backslashes and holding quotes', String.raw`{"messages":["a\\","b\"],[","c\\\"",{"d":"\\"}]}`, 3, ['b"],[', 'c\\"', { d: '\\' }]],
    ['a field name written with escapes', '{"\\u006dessages" : [ 1 , 2 , 3 ] }', 2, [2, 3]],
    ['space everywhere', ' \n{ "messages" :\n[\n1 ,\n2,\t3\n]\n}\n ', 2, [2, 3]],
    ['a field name holding quotes', String.raw`{"mess\"ages":[1,2,3]}`, 2, null],
    ['the list followed by another field', '{"messages":[1,2,3],"hasMore":false}', 2, null],
    ['the list after another field', '{"pinned":[1],"messages":[1,2,3]}', 2, null],
    ['the list inside another record', '{"page":{"messages":[1,2,3]}}', 2, null],
    ['a list no longer than asked', '{"messages":[1,2]}', 2, null],
    ['a reply that is a list', '[{"messages":[1,2,3]}]', 2, null],
    ['a list with a missing entry', '{"messages":[1,,2,3]}', 3, null],
    // The record's last list is not the field's: the whole reading that follows tells.
    ['a record that closes with another list', '{"messages":[1],"pinned":[1,2,3]}', 2, [2, 3]],
    ['a list whose last entry is cut', '{"messages":[1,2,{"a":]}', 1, null],
    ['nothing asked for', '{"messages":[1,2,3]}', 0, null],
  ])('%s', (_name, text, wanted, entries) => {
    const found = listTail(text, text, 'messages', wanted);
    expect(found?.entries ?? null).toEqual(entries);
  });
});
