// A long list reply read in parts, in the worker or on the page, gives exactly what reading the
// whole reply at once gives (entries that cannot be read dropped wherever they lie), tells the
// list's last rows first when there is more to come, and fails as the client's reading fails.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readEntries, type Decoder } from '../decode/fields';
import { CatalogAppRecord } from '../catalog/catalog_records';
import { listReader, type ListWorkerLike } from './list_reader';
import { LIST_KINDS, SLICE_ROWS, type ListKind } from './list_reading';
import { ReplyShapeError } from './read_reply';
import { ChatMessageRecord } from './records_social';

const message = (index: number) => ({ id: `m${index}`, channelId: 'c', appId: 'a', userId: 'u', userName: 'U', userRole: 'playtester', content: `text ${index}`, createdAt: `2026-01-01T00:00:${String(index % 60).padStart(2, '0')}Z` });
// Every 997th entry has no id (dropped), every 13th a field of the wrong type (its default).
const channel = (count: number) =>
  Array.from({ length: count }, (_, index) => (index % 997 === 3 ? { content: 'no id' } : index % 13 === 0 ? { ...message(index), userName: 42 } : message(index)));
const NULL_TITLE = { id: null, name: null, tagline: null, iconUrl: null, packagedConfig: null };
const blob = (value: unknown) => new Blob([typeof value === 'string' ? value : JSON.stringify(value)]);

// A worker made of the worker module itself, run in this thread; messages are copied as
// postMessage copies them, each in its own task.
async function moduleWorker(): Promise<ListWorkerLike & { fail(): void; posted: number }> {
  vi.resetModules();
  const scope: { onmessage: ((event: MessageEvent) => void) | null; postMessage(message: unknown): void } = { onmessage: null, postMessage: () => undefined };
  vi.stubGlobal('self', scope);
  await import('./list_worker');
  vi.unstubAllGlobals();
  const handler = scope.onmessage!;
  const worker = {
    onmessage: null as ListWorkerLike['onmessage'],
    onerror: null as ListWorkerLike['onerror'],
    posted: 0,
    postMessage: (data: unknown) => {
      worker.posted++;
      handler({ data } as MessageEvent);
    },
    terminate: vi.fn(),
    fail: () => worker.onerror?.(new Event('error')),
  };
  scope.postMessage = (data) => setTimeout(() => worker.onmessage?.({ data: structuredClone(data) } as MessageEvent));
  return worker as unknown as ListWorkerLike & { fail(): void; posted: number };
}

const READERS = [
  ['on the page', async () => ({ reader: listReader(() => null, 0), worker: null })],
  ['in the worker', async () => {
    const worker = await moduleWorker();
    return { reader: listReader(() => worker, 0), worker };
  }],
] as const;

afterEach(() => vi.unstubAllGlobals());

describe.each(READERS)('a long list read %s', (_, make) => {
  const CASES: { name: string; kind: ListKind; body: unknown; first: number; whole: unknown[] | null }[] = [
    { name: 'a channel of several slices', kind: 'messages', body: { messages: channel(2 * SLICE_ROWS + 345) }, first: 200, whole: readEntries(ChatMessageRecord, channel(2 * SLICE_ROWS + 345)) },
    { name: 'a channel shorter than its first rows', kind: 'messages', body: { messages: channel(50) }, first: 200, whole: readEntries(ChatMessageRecord, channel(50)) },
    { name: 'an empty channel', kind: 'messages', body: { messages: [] }, first: 200, whole: [] },
    { name: 'a catalogue, read whole', kind: 'apps', body: { apps: [{ id: 't1', name: 'One' }, { name: 'no id' }, { id: 't2', name: 7 }] }, first: 0, whole: readEntries(CatalogAppRecord, [{ id: 't1', name: 'One' }, { id: 't2', name: 7 }]) },
    { name: 'a reply without the list', kind: 'apps', body: { other: [] }, first: 0, whole: null },
  ];
  it.each(CASES)('$name gives what reading it whole gives', async ({ kind, body, first, whole }) => {
    const { reader } = await make();
    const told: unknown[][] = [];
    const list = await reader.read(kind, blob(body), { first, onFirst: (rows) => told.push(rows) });
    expect(list).toEqual(whole);
    // The last rows are told first only when more is to come, and they are the list's end.
    const raw = (body as Record<string, unknown[]>)[kind];
    const more = raw !== undefined && raw.length > first;
    expect(told).toHaveLength(more ? 1 : 0);
    if (more) expect(told[0]).toEqual(readEntries(LIST_KINDS[kind] as Decoder<unknown>, raw.slice(raw.length - first)));
  });

  it('gives the list exactly when the record closes with another list than it', async () => {
    const { reader } = await make();
    const raw = channel(SLICE_ROWS + 50);
    const pinned = Array.from({ length: 300 }, (_, index) => message(90_000 + index));
    const told: unknown[][] = [];
    const list = await reader.read('messages', blob({ messages: raw, pinned }), { first: 200, onFirst: (rows) => told.push(rows) });
    expect(list).toEqual(readEntries(ChatMessageRecord, raw));
    expect(told).toHaveLength(1);
  });

  it('tells the last rows before the rest is read', async () => {
    const { reader } = await make();
    const raw = channel(3 * SLICE_ROWS);
    let firstAt = -1;
    let settled = false;
    const reading = reader.read('messages', blob({ messages: raw }), { first: 200, onFirst: () => (firstAt = settled ? 1 : 0) }).then((list) => {
      settled = true;
      return list;
    });
    expect((await reading)?.length).toBe(readEntries(ChatMessageRecord, raw).length);
    expect(firstAt).toBe(0);
  });

  // As readList: never an empty world for a reply that cannot be read.
  it.each<[string, ListKind, unknown, string]>([
    ['a reply whose list is no list', 'messages', { messages: 'x' }, "The web API's reply holds no readable messages (messages)."],
    ['a reply that is null', 'messages', null, "The web API's reply holds no readable messages."],
    ['a reply that is a list', 'apps', [{ id: 't1' }], "The web API's reply holds no readable apps."],
    ['a catalogue whose every field is null', 'apps', { apps: [NULL_TITLE, NULL_TITLE, NULL_TITLE] }, "The web API's reply holds no readable apps (none of its 3 entries can be read)."],
    // Its last rows (found first) and the rest are all unreadable.
    ['a long channel of unreadable entries', 'messages', { messages: Array.from({ length: SLICE_ROWS + 300 }, () => ({ id: null, content: null })) }, `The web API's reply holds no readable messages (none of its ${SLICE_ROWS + 300} entries can be read).`],
  ])('fails %s as readList does', async (_name, kind, body, text) => {
    const { reader } = await make();
    await expect(reader.read(kind, blob(body), { first: 200 })).rejects.toThrow(new ReplyShapeError(text));
  });

  it('fails a text that is not JSON as the client does', async () => {
    const { reader } = await make();
    await expect(reader.read('messages', blob('{"messages": ['))).rejects.toThrow(new ReplyShapeError("The web service's reply could not be read (it is not JSON)."));
  });
});

describe('the long-list worker', () => {
  it('is not used for a short reply, and a worker that fails has its reading done on the page', async () => {
    const worker = await moduleWorker();
    const reader = listReader(() => worker, 1_000);
    expect(await reader.read('messages', blob({ messages: channel(2) }))).toEqual(readEntries(ChatMessageRecord, channel(2)));
    expect(worker.posted).toBe(0);

    const raw = channel(SLICE_ROWS + 10);
    // The worker's answers are lost: it fails before it has sent them.
    worker.onmessage = null;
    const lost = worker.postMessage;
    worker.postMessage = (data: unknown) => {
      lost(data);
      worker.onmessage = null;
      queueMicrotask(() => worker.fail());
    };
    expect(await reader.read('messages', blob({ messages: raw }))).toEqual(readEntries(ChatMessageRecord, raw));
    expect(worker.terminate).toHaveBeenCalled();
  });

  it('is let go once it has been idle a while, and a later long reply starts another', async () => {
    const made = [await moduleWorker(), await moduleWorker()];
    const workers: typeof made = [];
    const idleMs = 40;
    const reader = listReader(() => {
      const worker = made.shift()!;
      workers.push(worker);
      return worker;
    }, 0, idleMs);
    const raw = channel(SLICE_ROWS + 10);
    const whole = readEntries(ChatMessageRecord, raw);
    expect(await reader.read('messages', blob({ messages: raw }), { first: 200 })).toEqual(whole);
    // A reading asked for before the idle time is out (here: at once) keeps the same worker.
    expect(await reader.read('messages', blob({ messages: raw }), { first: 200 })).toEqual(whole);
    expect(workers).toHaveLength(1);
    expect(workers[0].terminate).not.toHaveBeenCalled();

    await vi.waitFor(() => expect(workers[0].terminate).toHaveBeenCalledOnce(), { timeout: 10_000 });
    expect(await reader.read('messages', blob({ messages: raw }), { first: 200 })).toEqual(whole);
    expect(workers).toHaveLength(2);
    expect(workers[1].posted).toBeGreaterThan(0);
  });
});
