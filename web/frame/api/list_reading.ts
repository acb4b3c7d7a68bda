// A long list reply read in parts: the rows a view draws first (the list's last ones, for a
// channel shown at its end), then the rest from the start in slices, so that neither the page nor
// the worker that reads it hands over one part too long to take in between two frames. The parts
// put together are exactly what reading the whole list at once gives: each entry is read alone,
// and the entries that cannot be read are dropped wherever they lie.
import { isPlainRecord, readEntries, readFreshEntries, type Decoder } from '../decode/fields';
import { CatalogAppRecord } from '../catalog/catalog_records';
import { checkSomeRead, ReplyShapeError } from './read_reply';
import { CHAT_MESSAGE_REPEATS, ChatMessageRecord } from './records_social';
import { shareTexts } from '../lists/shared_texts';

// The lists read so: the reply field that holds each, and its record.
export const LIST_KINDS = { messages: ChatMessageRecord, apps: CatalogAppRecord } as const satisfies Record<string, Decoder<unknown>>;
export type ListKind = keyof typeof LIST_KINDS;
// How each kind's records are taken in: `repeats`, the fields whose values its records share,
// one copy each, as its parts come in; `asParsed`, whether records already in their shape are
// kept as parsed (a 50,000-message channel read in a third of the time) rather than copied (a
// title's nested settings cost as much to check as to copy, and more for one lacking a setting).
const TAKEN: Record<ListKind, { repeats: readonly string[]; asParsed: boolean }> = {
  messages: { repeats: CHAT_MESSAGE_REPEATS, asParsed: true },
  apps: { repeats: [], asParsed: false },
};

// The records of a part of a list just parsed.
export function readPart(kind: ListKind, raw: readonly unknown[]): unknown[] {
  const decoder = LIST_KINDS[kind] as Decoder<unknown>;
  return TAKEN[kind].asParsed ? readFreshEntries(decoder, raw) : readEntries(decoder, raw);
}

// Rows per slice: a slice of messages or titles is read, copied across and taken in within a few
// milliseconds.
export const SLICE_ROWS = 2_000;

// A reply without the list says so ('absent') and nothing else. A second 'first' part (with no
// more to come) stands in for the rows told first, where those were not the list's last ones
// after all (see list_worker.ts).
export type ListPart = { part: 'first'; rows: unknown[]; more: boolean } | { part: 'more'; rows: unknown[] } | { part: 'done' } | { part: 'absent' };

// What a reply that is not JSON fails with, as the client's reading of any reply fails.
const NOT_JSON = "The web service's reply could not be read (it is not JSON).";

// The list of a reply's text (its `kind` field), or null when the reply has no such list.
export function rawList(text: string, kind: ListKind): unknown[] | null {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    throw new ReplyShapeError(NOT_JSON);
  }
  // As readList: a reply that is no record, or whose list is no list, cannot be read. One that
  // leaves the list out gives null, for its caller to say what that means (no messages; the
  // catalogue's local copy rather than an empty catalogue).
  if (!isPlainRecord(body)) throw new ReplyShapeError(`The web API's reply holds no readable ${kind}.`);
  const list = body[kind];
  if (list === undefined) return null;
  if (!Array.isArray(list)) throw new ReplyShapeError(`The web API's reply holds no readable ${kind} (${kind}).`);
  return list;
}

// The parts of a raw list: its last `first` entries read first (always one part, perhaps empty),
// then the others from the start, SLICE_ROWS at a time; `pause` runs before each slice but a
// list's only one when no last rows were told first.
export async function readInParts(raw: readonly unknown[], kind: ListKind, first: number, send: (part: ListPart) => void, pause: () => Promise<void>): Promise<void> {
  const split = Math.max(0, raw.length - Math.max(0, first));
  const more = split > 0;
  const tail = readPart(kind, raw.slice(split));
  let read = tail.length;
  send({ part: 'first', rows: tail, more });
  // Last rows told first are drawn before the rest is read.
  const shown = more && first > 0;
  for (let start = 0; start < split; start += SLICE_ROWS) {
    if (start > 0 || shown) await pause();
    const rows = readPart(kind, raw.slice(start, Math.min(split, start + SLICE_ROWS)));
    read += rows.length;
    send({ part: 'more', rows });
  }
  checkSomeRead(raw.length, read, kind);
  send({ part: 'done' });
}

// Puts the parts back together in list order (on the page: strings shared there stay shared).
export function gatherParts(kind: ListKind): { take(part: ListPart): void; list(): unknown[] | null } {
  let tail: unknown[] = [];
  let absent = false;
  const head: unknown[][] = [];
  const texts = new Map<string, string>();
  return {
    take(part) {
      if (part.part === 'first' || part.part === 'more') shareTexts(part.rows as object[], TAKEN[kind].repeats, texts);
      if (part.part === 'first') tail = part.rows;
      else if (part.part === 'more') head.push(part.rows);
      else if (part.part === 'absent') absent = true;
    },
    list: () => (absent ? null : ([] as unknown[]).concat(...head, tail)),
  };
}
