// The long-list worker: reads a reply's body (a Blob, handed over as it arrived) into its records
// in parts (list_reading.ts), its last rows first when it can find them (list_tail.ts), and posts
// each part as it is read, tagged with the request's number.
// After the first part it sends the next only when the page asks for it: parts posted all at once
// would queue ahead of the page's drawing of the first, which is what they are to make room for.
import { sameJson } from '../lists/list_merge';
import { readEntries, type Decoder } from '../decode/fields';
import { LIST_KINDS, rawList, readInParts, SLICE_ROWS, type ListKind, type ListPart } from './list_reading';
import { listTail } from './list_tail';
import { ReplyShapeError } from './read_reply';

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

// The parts of a reply's text. A long list's last `first` entries are found and read before the
// text is read whole (list_tail.ts), so that they are drawn while the rest is read; the whole
// reading then decides whether the reply can be read at all, and the rest follows in slices. Were
// the rows told first not the list's end as the whole reading has it, the list's end follows as
// 'last', and the list put together is still exactly the reply's.
async function readTextInParts(text: string, kind: ListKind, first: number, send: (part: ListPart) => void, pause: () => Promise<void>): Promise<void> {
  const tail = listTail(text, kind, first);
  if (tail === null) {
    const raw = rawList(text, kind);
    if (raw === null) send({ part: 'absent' });
    else await readInParts(raw, kind, first, send, pause);
    return;
  }
  const decoder = LIST_KINDS[kind] as Decoder<unknown>;
  send({ part: 'first', rows: readEntries(decoder, tail.entries), more: true });
  const raw = rawList(text, kind);
  if (raw === null) throw new ReplyShapeError(`The web API's reply holds no readable ${kind}.`);
  const split = raw.length - tail.entries.length;
  const exact = split > 0 && tail.entries.every((entry, index) => sameJson(entry, raw[split + index]));
  const head = exact ? split : raw.length;
  for (let start = 0; start < head; start += SLICE_ROWS) {
    await pause();
    send({ part: 'more', rows: readEntries(decoder, raw.slice(start, Math.min(head, start + SLICE_ROWS))) });
  }
  if (!exact) send({ part: 'last', rows: [] });
  send({ part: 'done' });
}

const scope = self as unknown as { onmessage: ((event: MessageEvent<ListRequest | ListPull>) => void) | null; postMessage(message: unknown): void };
// The readings waiting for the page to ask for their next part.
const waiting = new Map<number, () => void>();

const read = async ({ id, kind, body, first }: ListRequest) => {
  try {
    const text = await body.text();
    const send = (part: ListPart) => scope.postMessage({ id, ...part });
    // The text is read whole right after the rows told first are sent, in the same task: the
    // page's ask for the next part comes once it has drawn them, and finds the reading waiting.
    const asked = () => new Promise<void>((resolve) => waiting.set(id, resolve));
    await readTextInParts(text, kind, first, send, asked);
  } catch (error) {
    scope.postMessage({ id, failed: error instanceof Error ? error.message : String(error) });
  } finally {
    waiting.delete(id);
  }
};

scope.onmessage = (event) => {
  const message = event.data;
  if ('pull' in message) {
    const resume = waiting.get(message.id);
    waiting.delete(message.id);
    resume?.();
    return;
  }
  void read(message);
};
