// The long-list worker: reads a reply's body (a Blob, handed over as it arrived) into its records
// in parts (list_reading.ts), its last rows first when it can find them (list_tail.ts), and posts
// each part as it is read, tagged with the request's number.
// After the first part it sends the next only when the page asks for it: parts posted all at once
// would queue ahead of the page's drawing of the first, which is what they are to make room for.
import { closeWorkerNetwork } from '../workers/closed_network';
import { sameJson } from '../lists/list_merge';
import { rawList, readInParts, readPart, SLICE_ROWS, type ListKind, type ListPart } from './list_reading';
import { listTail, type ListTail } from './list_tail';
import { checkSomeRead, ReplyShapeError } from './read_reply';

closeWorkerNetwork(self);

export interface ListRequest {
  id: number;
  kind: ListKind;
  body: Blob;
  first: number;
}

// The page asks for the next part of a reading.
export interface ListPull {
  id: number;
  pull: 'next';
}

// How much of a long reply's start and end is read to find its last rows: 200 messages take
// some 60 KB. A part too short for them is read again four times as long, up to the most.
const HEAD_BYTES = 4_096;
const END_BYTES = 128 * 1024;
const MOST_END_BYTES = 4 * 1024 * 1024;

// The list's last `first` entries, found in the reply's end without reading the whole body as
// text (which alone took a 13 MB reply 150 ms and more).
async function lastEntries(body: Blob, kind: ListKind, first: number): Promise<ListTail | null> {
  if (first <= 0) return null;
  const head = await body.slice(0, HEAD_BYTES).text();
  for (let bytes = END_BYTES; ; bytes *= 4) {
    const whole = bytes >= body.size;
    const end = await body.slice(whole ? 0 : body.size - bytes).text();
    const tail = listTail(whole ? end : head, end, kind, first);
    if (tail || whole || bytes >= MOST_END_BYTES) return tail;
  }
}

// The parts of a reply. A long list's last `first` entries are found and read before the reply
// is read whole (list_tail.ts), so that they are drawn while the rest is read; the whole reading
// then decides whether the reply can be read at all, and the rest follows in slices. Were the
// rows told first not the list's end as the whole reading has it, the whole list follows in the
// slices and stands in for them, so that the list put together is still exactly the reply's.
async function readBodyInParts(body: Blob, kind: ListKind, first: number, send: (part: ListPart) => void, pause: () => Promise<void>): Promise<void> {
  const tail = await lastEntries(body, kind, first);
  const firstRows = tail ? readPart(kind, tail.entries) : [];
  const told = firstRows.length;
  if (tail) send({ part: 'first', rows: firstRows, more: true });
  const raw = rawList(await body.text(), kind);
  if (tail === null) {
    if (raw === null) send({ part: 'absent' });
    else await readInParts(raw, kind, first, send, pause);
    return;
  }
  if (raw === null) throw new ReplyShapeError(`The web API's reply holds no readable ${kind}.`);
  const split = raw.length - tail.entries.length;
  const exact = split > 0 && tail.entries.every((entry, index) => sameJson(entry, raw[split + index]));
  const head = exact ? split : raw.length;
  let read = exact ? told : 0;
  for (let start = 0; start < head; start += SLICE_ROWS) {
    await pause();
    const rows = readPart(kind, raw.slice(start, Math.min(head, start + SLICE_ROWS)));
    read += rows.length;
    send({ part: 'more', rows });
  }
  // The whole list came in the slices: the rows told first are dropped.
  if (!exact) send({ part: 'first', rows: [], more: false });
  checkSomeRead(raw.length, read, kind);
  send({ part: 'done' });
}

const scope = self as unknown as { onmessage: ((event: MessageEvent<ListRequest | ListPull>) => void) | null; postMessage(message: unknown): void };
// The readings waiting for the page to ask for their next part.
const waiting = new Map<number, () => void>();
// The readings still at work, each with what an ask that comes before it waits does.
const early = new Map<number, () => void>();

const read = async ({ id, kind, body, first }: ListRequest) => {
  try {
    const send = (part: ListPart) => scope.postMessage({ id, ...part });
    // The page asks for the next part once it has drawn the rows told first; the reading waits
    // for that ask only once it has read the reply whole, so an ask that comes earlier is kept.
    let askedEarly = false;
    const asked = () => {
      if (askedEarly) {
        askedEarly = false;
        return Promise.resolve();
      }
      return new Promise<void>((resolve) => waiting.set(id, resolve));
    };
    early.set(id, () => (askedEarly = true));
    await readBodyInParts(body, kind, first, send, asked);
  } catch (error) {
    scope.postMessage({ id, failed: error instanceof Error ? error.message : String(error) });
  } finally {
    waiting.delete(id);
    early.delete(id);
  }
};

scope.onmessage = (event) => {
  const message = event.data;
  if ('pull' in message) {
    const resume = waiting.get(message.id);
    waiting.delete(message.id);
    if (resume) resume();
    else early.get(message.id)?.();
    return;
  }
  void read(message);
};
