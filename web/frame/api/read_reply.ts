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

// The record under one field of the reply ("channel", "message").
export function readField<T>(decoder: Decoder<T>, body: unknown, key: string, what: string): T {
  return readReply(decoder, isPlainRecord(body) ? body[key] : undefined, what);
}

// The field of a reply object that holds a list of records ("apps", "messages"): the entries
// that can be read, the others dropped; an empty list when the reply has no such field. A reply
// that is no object (null, a list) or whose field is no list cannot be read: it fails, rather
// than passing for an empty world. A `fresh` body was parsed for this reading alone: its entries
// already in their record's shape are kept as they are (readFreshEntries).
export function readList<T>(decoder: Decoder<T>, body: unknown, key: string, fresh = false): T[] {
  if (!isPlainRecord(body)) throw new ReplyShapeError(`The web API's reply holds no readable ${key}.`);
  const list = body[key];
  if (list === undefined) return [];
  if (!Array.isArray(list)) throw new ReplyShapeError(`The web API's reply holds no readable ${key} (${key}).`);
  return fresh ? readFreshEntries(decoder, list) : readEntries(decoder, list);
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
