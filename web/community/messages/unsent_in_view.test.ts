import { describe, expect, it } from 'vitest';
import { unsentInView } from './unsent_in_view';

interface Entry {
  id: string;
  stream: string;
  text: string;
}

const entry = (id: string, text = id, stream = ''): Entry => ({ id, stream, text });
const store = () => unsentInView<Entry>((kept, stream) => ({ ...kept, stream }));

describe('unsent messages kept in the view', () => {
  it.each<[string, (kept: ReturnType<typeof store>) => void, Entry[], Entry[]]>([
    ['keeps entries in the order they were written, each under its stream', (kept) => {
      kept.keep('a', entry('1'));
      kept.keep('b', entry('2'));
      kept.keep('a', entry('3'));
    }, [entry('1', '1', 'a'), entry('3', '3', 'a')], [entry('2', '2', 'b')]],
    ['an entry kept again replaces itself in its place', (kept) => {
      kept.keep('a', entry('1'));
      kept.keep('a', entry('2'));
      kept.keep('a', entry('1', 'failed'));
    }, [entry('1', 'failed', 'a'), entry('2', '2', 'a')], []],
    ['a dropped entry leaves its stream only', (kept) => {
      kept.keep('a', entry('1'));
      kept.keep('b', entry('1'));
      kept.drop('a', '1');
      kept.drop('a', 'unknown');
    }, [], [entry('1', '1', 'b')]],
  ])('%s', (_name, act, inA, inB) => {
    const kept = store();
    act(kept);
    expect(kept.of('a')).toEqual(inA);
    expect(kept.of('b')).toEqual(inB);
  });

  it('hands out lists it does not change afterwards', () => {
    const kept = store();
    kept.keep('a', entry('1'));
    const before = kept.of('a');
    kept.keep('a', entry('2'));
    kept.drop('a', '1');
    expect(before).toEqual([entry('1', '1', 'a')]);
  });
});
