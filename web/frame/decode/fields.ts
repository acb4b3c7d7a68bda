// The vocabulary every record the page reads is described in: web API replies and the values it
// keeps in storage. A field of the wrong type takes its default instead of failing the record;
// only what identifies a record (its id) is required, so that a list drops an entry without one
// and a single record without one fails its call. Records keep the fields they do not describe,
// so that what the page writes back loses nothing it did not know.
import * as v from 'valibot';

// Reads an unknown value as T. Only an id, a record and a field marked as required can fail.
export type Decoder<T> = v.GenericSchema<unknown, T>;

export function isPlainRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const finiteNumber = () => v.pipe(v.number(), v.finite());

export const text = (otherwise = '') => v.fallback(v.string(), otherwise);
export const optionalText = () => v.fallback(v.optional(v.string()), undefined);
// Text where the record may also hold null on purpose (a task without a description).
export const nullableText = () => v.fallback(v.nullable(v.string()), null);

export const count = (otherwise = 0) => v.fallback(finiteNumber(), otherwise);
export const optionalCount = () => v.fallback(v.optional(finiteNumber()), undefined);
// A number of a fixed range (a volume, a temperature); one outside it is brought into it.
export const within = (min: number, max: number, otherwise: number) =>
  v.fallback(
    v.pipe(
      finiteNumber(),
      v.transform((value) => Math.min(max, Math.max(min, value))),
    ),
    otherwise,
  );

export const flag = (otherwise = false) => v.fallback(v.boolean(), otherwise);
export const optionalFlag = () => v.fallback(v.optional(v.boolean()), undefined);

// One of a fixed set of texts; anything else is the documented default.
export const oneOf = <const T extends readonly [string, ...string[]]>(values: T, otherwise: T[number]) => v.fallback(v.picklist(values), otherwise);
// Absent stays absent, and so does a value outside the set.
export const optionalOneOf = <const T extends readonly [string, ...string[]]>(values: T) => v.fallback(v.optional(v.picklist(values)), undefined);

// What identifies a record: a non-empty text. A number is taken as its decimal text, as a
// service with numeric ids would send it.
export const id = () => v.union([v.pipe(v.string(), v.nonEmpty()), v.pipe(finiteNumber(), v.transform(String))]);

// The entries of a list that can be read; the others are dropped.
export function readEntries<T>(item: Decoder<T>, list: readonly unknown[]): T[] {
  const out: T[] = [];
  for (const entry of list) {
    const result = v.safeParse(item, entry);
    if (result.success) out.push(result.output);
  }
  return out;
}

// A list keeps the entries that can be read and drops the others; anything but a list is empty.
export const listOf = <T>(item: Decoder<T>) =>
  v.fallback(
    v.pipe(v.unknown(), v.transform((value): T[] => (Array.isArray(value) ? readEntries(item, value) : []))),
    (): T[] => [],
  );
export const optionalListOf = <T>(item: Decoder<T>) =>
  v.fallback(v.optional(v.pipe(v.array(v.unknown()), v.transform((list): T[] => readEntries(item, list)))), undefined);
export const textList = () => listOf(v.string());
export const optionalTextList = () => optionalListOf(v.string());

// Any JSON object, its fields left as they are.
export const anyRecord = () => v.custom<Record<string, unknown>>(isPlainRecord);

// A map of names to entries, e.g. release channels by name; unreadable entries are dropped.
function dictionaryOf<T>(item: Decoder<T>) {
  return (value: Record<string, unknown>): Record<string, T> => {
    const out: Record<string, T> = {};
    for (const [key, entry] of Object.entries(value)) {
      const result = v.safeParse(item, entry);
      if (result.success) out[key] = result.output;
    }
    return out;
  };
}

export const dictionary = <T>(item: Decoder<T>) => v.fallback(v.pipe(anyRecord(), v.transform(dictionaryOf(item))), () => ({}));
export const optionalDictionary = <T>(item: Decoder<T>) =>
  v.fallback(v.optional(v.pipe(anyRecord(), v.transform(dictionaryOf(item)))), undefined);

// A record (a JSON object, not a list) with the described fields; the others pass through.
export const record = <const E extends v.ObjectEntries>(entries: E) => v.pipe(anyRecord(), v.looseObject(entries));
// A record of exactly the described fields, for what other users send (an invite in a message):
// nothing else of it reaches the page.
export const onlyFields = <const E extends v.ObjectEntries>(entries: E) => v.pipe(anyRecord(), v.object(entries));
// A nested record that may be absent; one that cannot be read counts as absent.
export const optionalRecord = <const E extends v.ObjectEntries>(entries: E) => v.fallback(v.optional(record(entries)), undefined);

// The decoded value, or `otherwise` when it cannot be read.
export function decodeOr<T, F>(decoder: Decoder<T>, value: unknown, otherwise: F): T | F {
  const result = v.safeParse(decoder, value);
  return result.success ? result.output : otherwise;
}
