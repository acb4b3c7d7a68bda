// Sharing repeated strings changes no value a record holds, only touches the fields named, and
// remembers each distinct value once however many records hold it. (Whether two equal strings
// are one copy cannot be seen from a script: the page benchmark's heap per message shows it.)
import { describe, expect, it } from 'vitest';
import { shareTexts, textTable } from './shared_texts';

const FIELDS = ['author', 'room', 'avatar'];
const message = (index: number, extra: Record<string, unknown> = {}) => ({ id: `m${index}`, author: `author ${index % 3}`, room: 'general', content: `text ${index}`, ...extra });

describe('shared strings of repeated fields', () => {
  it.each([
    { name: 'plain records', records: () => Array.from({ length: 30 }, (_, index) => message(index)), distinct: ['author 0', 'author 1', 'author 2', 'general'] },
    { name: 'a field left out or not a string', records: () => [message(0, { avatar: undefined }), message(1, { author: 7 }), message(2, { avatar: 'a.png' })], distinct: ['author 0', 'general', 'author 2', 'a.png'] },
    { name: 'no records', records: () => [], distinct: [] },
  ])('$name keep their values, and the table each distinct value once', ({ records, distinct }) => {
    const shared = records();
    const table = shareTexts(shared, FIELDS);
    expect(shared).toEqual(records());
    expect([...table.keys()].sort()).toEqual([...distinct].sort());
  });

  it('takes the values of earlier records without changing them', () => {
    const earlier = [message(0), message(1)];
    const table = textTable(earlier, FIELDS);
    expect([...table.keys()].sort()).toEqual(['author 0', 'author 1', 'general']);
    const fresh = [message(4), message(5)];
    shareTexts(fresh, FIELDS, table);
    expect(fresh).toEqual([message(4), message(5)]);
    expect(earlier).toEqual([message(0), message(1)]);
    expect(table.has('author 2')).toBe(true);
  });
});
