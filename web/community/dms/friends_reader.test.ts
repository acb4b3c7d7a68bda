// The friends reply read as changes (in the friends worker, or on the page without one) gives
// exactly what the client's decoding gives, with records equal to the previous reading's kept as
// those objects, and fails as the client fails.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ReplyShapeError } from '../../frame/api/read_reply';
import type { FriendsReply } from '../../frame/api/types';
import { FriendsReplyRecord } from '../../frame/api/records_social';
import { decodeOr } from '../../frame/decode/fields';
import { friendsReader, type WorkerLike } from './friends_reader';

const decoded = (text: string) => decodeOr(FriendsReplyRecord, JSON.parse(text), { friends: [], incoming: [], outgoing: [] });
const entry = (id: string, name: string, extra: Record<string, unknown> = {}) => ({ friendshipId: id, user: { id: `u_${id}`, displayName: name, isOnline: true, ...extra } });
const text = (value: unknown) => JSON.stringify(value);
const blob = (body: string) => new Blob([body]);

// A worker made of the worker module itself, run in this thread; messages are copied as
// postMessage copies them (a Blob, which cannot change, is handed over as it is).
async function moduleWorker(): Promise<WorkerLike & { fail(): void }> {
  vi.resetModules();
  const scope: { onmessage: ((event: MessageEvent<Blob>) => void) | null; postMessage(message: unknown): void } = { onmessage: null, postMessage: () => undefined };
  vi.stubGlobal('self', scope);
  await import('./friends_worker');
  vi.unstubAllGlobals();
  const handler = scope.onmessage!;
  const worker = {
    onmessage: null as WorkerLike['onmessage'],
    onerror: null as WorkerLike['onerror'],
    postMessage: (message: unknown) => handler({ data: message } as MessageEvent<Blob>),
    terminate: vi.fn(),
    fail: () => worker.onerror?.(new Event('error')),
  };
  scope.postMessage = (message) => queueMicrotask(() => worker.onmessage?.({ data: structuredClone(message) } as MessageEvent));
  return worker as unknown as WorkerLike & { fail(): void };
}

const READERS = [
  ['on the page', async () => friendsReader(() => null)],
  ['in the worker', async () => {
    const worker = await moduleWorker();
    return friendsReader(() => worker);
  }],
] as const;

afterEach(() => vi.unstubAllGlobals());

describe.each(READERS)('the friends reply read %s', (_, makeReader) => {
  it('gives the decoded reply at every step, keeping equal records and an unchanged reading', async () => {
    const reader = await makeReader();
    const ann = entry('f1', 'Ann');
    const bob = entry('f2', 'Bob');
    const steps = [
      text({ friends: [ann, bob], incoming: [], outgoing: [] }),
      // Bob starts playing; Ann is unchanged.
      text({ friends: [ann, entry('f2', 'Bob', { activity: { type: 'playing', text: 'Orbit' } })], incoming: [], outgoing: [] }),
      // The very same text: the previous reading, not read again.
      text({ friends: [ann, entry('f2', 'Bob', { activity: { type: 'playing', text: 'Orbit' } })], incoming: [], outgoing: [] }),
      // The same again, in another text (other spacing): nothing changed.
      JSON.stringify({ friends: [ann, entry('f2', 'Bob', { activity: { type: 'playing', text: 'Orbit' } })], incoming: [], outgoing: [] }, null, 1),
      // Reordered, one entry of the wrong shape, a request, a field the page does not describe.
      text({ friends: [entry('f2', 'Bob', { activity: { type: 'playing', text: 'Orbit' } }), { user: { id: 'x' } }, ann], incoming: [entry('r1', 'Cy')], outgoing: [], cursor: 'c2' }),
      // The cursor alone changes.
      text({ friends: [entry('f2', 'Bob', { activity: { type: 'playing', text: 'Orbit' } }), ann], incoming: [entry('r1', 'Cy')], outgoing: [], cursor: 'c3' }),
      // Two entries under one key, and lists that are not lists.
      text({ friends: [ann, { ...ann, user: { ...ann.user, displayName: 'Ann B' } }], incoming: 'none', cursor: 'c3' }),
    ];
    let previous: FriendsReply | null = null;
    for (const step of steps) {
      const reading = await reader.read(blob(step));
      expect(reading).toStrictEqual(decoded(step));
      if (previous !== null) {
        const before = previous;
        for (const list of ['friends', 'incoming', 'outgoing'] as const) {
          for (const record of reading[list]) {
            const equal = before[list].find((old) => JSON.stringify(old) === JSON.stringify(record));
            if (equal) expect(record).toBe(equal);
          }
        }
        if (JSON.stringify(before) === JSON.stringify(reading)) expect(reading).toBe(before);
      }
      previous = reading;
    }
    reader.close();
  });

  it('fails a text that is not JSON as the client does, and goes on from the last good reading', async () => {
    const reader = await makeReader();
    const good = text({ friends: [entry('f1', 'Ann')], incoming: [], outgoing: [] });
    const first = await reader.read(blob(good));
    const failure = await reader.read(blob('{"friends": [')).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ReplyShapeError);
    expect((failure as Error).message).toBe("The web service's reply could not be read (it is not JSON).");
    expect(await reader.read(blob(good))).toBe(first);
    reader.close();
  });

  // A reply that is no object is no list of friends: never an empty one.
  it.each([['null'], ['[1,2]'], ['"friends"']])('fails a reply of %s, and goes on from the last good reading', async (body) => {
    const reader = await makeReader();
    const good = text({ friends: [entry('f1', 'Ann')], incoming: [], outgoing: [] });
    const first = await reader.read(blob(good));
    const failure = await reader.read(blob(body)).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ReplyShapeError);
    expect((failure as Error).message).toBe("The web API's reply holds no readable friends.");
    expect(await reader.read(blob(good))).toBe(first);
    reader.close();
  });
});

describe('a friends worker that fails', () => {
  it('leaves the reading to the page, which answers what the worker had not', async () => {
    const worker = await moduleWorker();
    const reader = friendsReader(() => worker);
    const ann = entry('f1', 'Ann');
    const first = await reader.read(blob(text({ friends: [ann], incoming: [], outgoing: [] })));
    const waiting = reader.read(blob(text({ friends: [ann, entry('f2', 'Bob')], incoming: [], outgoing: [] })));
    worker.fail();
    const next = await waiting;
    expect(worker.terminate).toHaveBeenCalled();
    expect(next).toStrictEqual(decoded(text({ friends: [ann, entry('f2', 'Bob')], incoming: [], outgoing: [] })));
    expect(next.friends[0]).toBe(first.friends[0]);
  });
});

describe('the first friends reply', () => {
  it('is read on the page at once, while the worker that starts is handed it for the reloads', async () => {
    const posted: unknown[] = [];
    const silent: WorkerLike = { onmessage: null, onerror: null, postMessage: (message: unknown) => void posted.push(message), terminate: vi.fn() };
    const reader = friendsReader(() => silent);
    const first = text({ friends: [entry('f1', 'Ann')], incoming: [], outgoing: [] });
    // The worker never answers: the first reading does not wait for it.
    expect(await reader.read(blob(first))).toStrictEqual(decoded(first));
    expect(posted).toHaveLength(1);
    expect(await (posted[0] as Blob).text()).toBe(first);
    reader.close();
  });
});
