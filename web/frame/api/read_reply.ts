// A success reply of the web API turned into the record its operation promises. A reply the
// page cannot read is a failed call with a message that says so, in the operation's own
// failure style; it never reaches a view half-formed.
import * as v from 'valibot';
import { isPlainRecord, readEntries, readFreshEntries, readQuickly, type Decoder } from '../decode/fields';

// A success reply whose body is not what the operation needs. Callers may tell it apart from a
// refusal of the web API (it is not the user's doing, and signing in again does not mend it).
export class ReplyShapeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ReplyShapeError';
  }
}

// The record, or a rejection naming what the reply lacks ("the account", "the new channel").
export function readReply<T>(decoder: Decoder<T>, body: unknown, what: string): T {
  const quick = readQuickly(decoder, body);
  if (quick) return quick.value;
  const result = v.safeParse(decoder, body);
  if (result.success) return result.output;
  const path = v.getDotPath(result.issues[0]);
  throw new ReplyShapeError(`The web API's reply holds no readable ${what}${path ? ` (${path})` : ''}.`);
}

// The same, for a record that holds lists of records under `lists`: one whose entries are all
// unreadable fails the reading, as readList's does.
export function readReplyWithLists<T extends Record<string, unknown>>(decoder: Decoder<T>, body: unknown, what: string, lists: readonly (keyof T & string)[]): T {
  const read = readReply(decoder, body, what);
  const raw = body as Record<string, unknown>;
  for (const key of lists) {
    const entries = raw[key];
    const kept = read[key];
    if (Array.isArray(entries) && Array.isArray(kept)) checkSomeRead(entries.length, kept.length, key);
  }
  return read;
}

// The record under one field of the reply ("channel", "message").
export function readField<T>(decoder: Decoder<T>, body: unknown, key: string, what: string): T {
  return readReply(decoder, isPlainRecord(body) ? body[key] : undefined, what);
}

// The field of a reply object that holds a list of records ("apps", "messages"): the entries
// that can be read, the others dropped; an empty list when the reply has no such field. A reply
// that is no object (null, a list), whose field is no list, or whose entries are all unreadable
// cannot be read: it fails, rather than passing for an empty world. A `fresh` body was parsed
// for this reading alone: its entries already in their record's shape are kept as they are
// (readFreshEntries).
export function readList<T>(decoder: Decoder<T>, body: unknown, key: string, fresh = false): T[] {
  if (!isPlainRecord(body)) throw new ReplyShapeError(`The web API's reply holds no readable ${key}.`);
  const list = body[key];
  if (list === undefined) return [];
  if (!Array.isArray(list)) throw new ReplyShapeError(`The web API's reply holds no readable ${key} (${key}).`);
  const read = fresh ? readFreshEntries(decoder, list) : readEntries(decoder, list);
  checkSomeRead(list.length, read.length, key);
  return read;
}

// A list of entries none of which could be read says nothing of what the list holds: it fails
// the reading, where an empty list would pass for a world with nothing in it.
export function checkSomeRead(entries: number, read: number, key: string): void {
  if (entries > 0 && read === 0) throw new ReplyShapeError(`The web API's reply holds no readable ${key} (none of its ${entries} ${entries === 1 ? 'entry' : 'entries'} can be read).`);
}

// The same for an operation that answers an empty list whatever it is given (its callers have
// no failure state of their own).
export function readListOrEmpty<T>(decoder: Decoder<T>, body: unknown, key: string): T[] {
  const list = isPlainRecord(body) ? body[key] : undefined;
  return Array.isArray(list) ? readEntries(decoder, list) : [];
}

// A reply whose content no caller reads: any JSON object, and an empty one in place of anything
// else, so that a confirmed change is not reported as a failure because of its receipt.
export function readReceipt(body: unknown): Record<string, unknown> {
  return isPlainRecord(body) ? body : {};
}
