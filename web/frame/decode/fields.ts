// The vocabulary every record the page reads is described in: web API replies and the values it
// keeps in storage. A field of the wrong type takes its default instead of failing the record;
// only what identifies a record (its id) is required, so that a list drops an entry without one
// and a single record without one fails its call. Records keep the fields they do not describe,
// so that what the page writes back loses nothing it did not know.
import * as v from 'valibot';

// Reads an unknown value as T. Only an id, a record and a field marked as required can fail.
export type Decoder<T> = v.GenericSchema<unknown, T>;

// Long lists are read again at every refresh, and most of what arrives is already of the shape
// described. Each helper below also gives a quick reading: for such a value, exactly what the
// full decoder gives (the same fields in the same order), without its bookkeeping; for anything
// else SLOW, and the full decoder reads that value instead. A decoder built by hand from valibot
// has no quick reading and is always read in full.
//
// A helper may also say of a value that its reading is the value itself (`AsIs`): a record whose
// fields are all of their described types, nothing converted, defaulted or dropped. A list just
// parsed from a reply, which nothing else holds, keeps such entries as they are rather than
// copying each (readFreshEntries): a 50,000-message channel was read in a third of the time so,
// with no garbage. Such an entry may hold its fields in another order than a copy would.
const SLOW: unique symbol = Symbol('read in full');
const ABSENT: unique symbol = Symbol('absent');
type Quick = (value: unknown) => unknown;
type AsIs = (value: unknown) => boolean;
const quickReads = new WeakMap<object, Quick>();
const asIsReads = new WeakMap<object, AsIs>();

function withQuick<S extends object>(schema: S, read: Quick, asIs?: AsIs): S {
  quickReads.set(schema, read);
  if (asIs) asIsReads.set(schema, asIs);
  return schema;
}

// The quick reading of a value, or undefined when it must be read in full.
export function readQuickly<T>(decoder: Decoder<T>, value: unknown): { value: T } | undefined {
  const read = quickReads.get(decoder);
  if (!read) return undefined;
  const output = read(value);
  return output === SLOW ? undefined : { value: output as T };
}

type FieldSchema = v.GenericSchema & { default?: unknown; fallback?: unknown };
const OPTIONAL_TYPES = new Set(['optional', 'exact_optional', 'nullish']);

// What an object schema makes of a field its input lacks: its fallback, nothing (an optional
// field stays absent), or a failure the full decoder reports.
function absentField(schema: FieldSchema): () => unknown {
  const optional = OPTIONAL_TYPES.has(schema.type);
  if (optional && schema.default !== undefined) return () => SLOW;
  const fallback = schema.fallback;
  if (fallback !== undefined) return typeof fallback === 'function' ? () => (fallback as () => unknown)() : () => fallback;
  return optional ? () => ABSENT : () => SLOW;
}

// Whether a field its input lacks stays absent in the reading (no fallback put in its place).
function staysAbsent(schema: FieldSchema): boolean {
  return OPTIONAL_TYPES.has(schema.type) ? schema.default === undefined && schema.fallback === undefined : false;
}

const own = Object.prototype.hasOwnProperty;
// The keys an object schema copies from its input besides those it describes.
const copiedKey = (value: object, key: string) => own.call(value, key) && key !== '__proto__' && key !== 'prototype' && key !== 'constructor';

// The quick reading of a record: each described field in the schema's order, then the others
// (kept, or dropped for a record of exactly its fields). None when a field has no quick reading.
function quickRecord(entries: v.ObjectEntries, keepOthers: boolean): Quick | undefined {
  const keys = Object.keys(entries);
  const reads: Quick[] = [];
  for (const key of keys) {
    const read = quickReads.get(entries[key]);
    if (!read) return undefined;
    reads.push(read);
  }
  const absent = keys.map((key) => absentField(entries[key] as FieldSchema));
  return (value) => {
    if (!isPlainRecord(value)) return SLOW;
    const out: Record<string, unknown> = {};
    for (let index = 0; index < keys.length; index++) {
      const key = keys[index];
      const read = key in value ? reads[index](value[key]) : absent[index]();
      if (read === SLOW) return SLOW;
      if (read !== ABSENT) out[key] = read;
    }
    if (keepOthers) for (const key in value) if (copiedKey(value, key) && !own.call(entries, key)) out[key] = value[key];
    return out;
  };
}

// The as-is check of a record: every described field present and as-is, or absent where it stays
// so; no key a copy would drop. None when a field has no such check.
function asIsRecord(entries: v.ObjectEntries): AsIs | undefined {
  const keys = Object.keys(entries);
  const checks: AsIs[] = [];
  for (const key of keys) {
    const check = asIsReads.get(entries[key]);
    if (!check) return undefined;
    checks.push(check);
  }
  const mayLack = keys.map((key) => staysAbsent(entries[key] as FieldSchema));
  const dropped = ['__proto__', 'prototype', 'constructor'].filter((key) => !own.call(entries, key));
  return (value) => {
    if (!isPlainRecord(value)) return false;
    for (let index = 0; index < keys.length; index++) {
      const key = keys[index];
      if (key in value ? !checks[index](value[key]) : !mayLack[index]) return false;
    }
    for (const key of dropped) if (own.call(value, key)) return false;
    return true;
  };
}

export function isPlainRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// A number as the service may send it: a JSON number, or its decimal text (a sign, digits, and
// digits after a point). Any other text is no number.
const DIGITS = /^[+-]?\d+(\.\d+)?$/;
export function readNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string' || !DIGITS.test(value)) return undefined;
  const read = Number(value);
  return Number.isFinite(read) ? read : undefined;
}
const finiteNumber = () =>
  v.pipe(
    v.union([v.number(), v.pipe(v.string(), v.regex(DIGITS))]),
    v.transform((value) => Number(value)),
    v.finite(),
  );
// A number the record needs (a new balance): a failure of the record when it is missing.
export const requiredNumber = () => finiteNumber();
const isText = (value: unknown) => typeof value === 'string';
const isCount = (value: unknown) => typeof value === 'number' && Number.isFinite(value);
// The quick reading of a number field: a number as it is, and its decimal text as that number.
const readsNumber = (orUndefined: boolean): Quick => (value) => {
  if (isCount(value)) return value;
  if (orUndefined && value === undefined) return undefined;
  const read = readNumber(value);
  return read === undefined ? SLOW : read;
};
const isFlag = (value: unknown) => typeof value === 'boolean';
// A quick reading that keeps a value passing the test, and undefined when it may be absent.
const passes = (test: (value: unknown) => boolean, orUndefined = false, orNull = false): AsIs => (value) =>
  test(value) || (orUndefined && value === undefined) || (orNull && value === null);
const keeps = (test: (value: unknown) => boolean, orUndefined = false, orNull = false): Quick => {
  const passing = passes(test, orUndefined, orNull);
  return (value) => (passing(value) ? value : SLOW);
};

const plainText = () => withQuick(v.string(), keeps(isText), isText);
export const text = (otherwise = '') => withQuick(v.fallback(v.string(), otherwise), keeps(isText), isText);
export const optionalText = () => withQuick(v.fallback(v.optional(v.string()), undefined), keeps(isText, true), passes(isText, true));
// Text where the record may also hold null on purpose (a task without a description).
export const nullableText = () => withQuick(v.fallback(v.nullable(v.string()), null), keeps(isText, false, true), passes(isText, false, true));
// Text that may be absent or null.
export const optionalNullableText = () => withQuick(v.fallback(v.optional(v.nullable(v.string())), undefined), keeps(isText, true, true), passes(isText, true, true));

export const count = (otherwise = 0) => withQuick(v.fallback(finiteNumber(), otherwise), readsNumber(false), isCount);
export const optionalCount = () => withQuick(v.fallback(v.optional(finiteNumber()), undefined), readsNumber(true), passes(isCount, true));
// A number of a fixed range (a volume, a temperature); one outside it is brought into it.
export const within = (min: number, max: number, otherwise: number) =>
  v.fallback(
    v.pipe(
      finiteNumber(),
      v.transform((value) => Math.min(max, Math.max(min, value))),
    ),
    otherwise,
  );

export const flag = (otherwise = false) => withQuick(v.fallback(v.boolean(), otherwise), keeps(isFlag), isFlag);
export const optionalFlag = () => withQuick(v.fallback(v.optional(v.boolean()), undefined), keeps(isFlag, true), passes(isFlag, true));

// One of a fixed set of texts; anything else is the documented default.
export const oneOf = <const T extends readonly [string, ...string[]]>(values: T, otherwise: T[number]) => {
  const listed = (value: unknown) => values.includes(value as string);
  return withQuick(v.fallback(v.picklist(values), otherwise), keeps(listed), listed);
};
// Absent stays absent, and so does a value outside the set.
export const optionalOneOf = <const T extends readonly [string, ...string[]]>(values: T) => {
  const listed = (value: unknown) => values.includes(value as string);
  return withQuick(v.fallback(v.optional(v.picklist(values)), undefined), keeps(listed, true), passes(listed, true));
};

// What identifies a record: a non-empty text. A number is taken as its decimal text, as a
// service with numeric ids would send it.
export const id = () =>
  withQuick(
    v.union([v.pipe(v.string(), v.nonEmpty()), v.pipe(finiteNumber(), v.transform(String))]),
    (value) => (typeof value === 'string' && value !== '' ? value : isCount(value) ? String(value) : SLOW),
    (value) => typeof value === 'string' && value !== '',
  );

// The entries of a list that can be read, each read in full.
function readEachInFull<T>(item: Decoder<T>, list: readonly unknown[]): T[] {
  const out: T[] = [];
  for (const entry of list) {
    const result = v.safeParse(item, entry);
    if (result.success) out.push(result.output);
  }
  return out;
}

// The entries of a list that can be read, the others dropped: each kept as it is where `asIs`
// allows, read quickly where it can be, and in full otherwise.
function readEach<T>(item: Decoder<T>, list: readonly unknown[], asIs?: AsIs): T[] {
  const read = quickReads.get(item);
  if (!read) return readEachInFull(item, list);
  const out: T[] = [];
  for (const entry of list) {
    if (asIs?.(entry)) {
      out.push(entry as T);
      continue;
    }
    const quick = read(entry);
    if (quick !== SLOW) {
      out.push(quick as T);
      continue;
    }
    const result = v.safeParse(item, entry);
    if (result.success) out.push(result.output);
  }
  return out;
}

// The entries of a list that can be read, as copies.
export const readEntries = <T>(item: Decoder<T>, list: readonly unknown[]): T[] => readEach(item, list);

// Entries parsed just now from a reply, which nothing else holds: those already in the decoder's
// shape are taken as they are, the others read as readEntries reads them.
export const readFreshEntries = <T>(item: Decoder<T>, list: readonly unknown[]): T[] => readEach(item, list, asIsReads.get(item));

// A list all of whose entries are as-is is its own reading.
const listAsIs = (item: object): AsIs | undefined => {
  const check = asIsReads.get(item);
  return check ? (value) => Array.isArray(value) && value.every(check) : undefined;
};

// A list keeps the entries that can be read and drops the others; anything but a list is empty.
export const listOf = <T>(item: Decoder<T>) =>
  withQuick(
    v.fallback(
      v.pipe(v.unknown(), v.transform((value): T[] => (Array.isArray(value) ? readEachInFull(item, value) : []))),
      (): T[] => [],
    ),
    (value) => (Array.isArray(value) ? readEntries(item, value) : []),
    listAsIs(item),
  );
export const optionalListOf = <T>(item: Decoder<T>) => {
  const asIs = listAsIs(item);
  return withQuick(
    v.fallback(v.optional(v.pipe(v.array(v.unknown()), v.transform((list): T[] => readEachInFull(item, list)))), undefined),
    (value) => (value === undefined ? undefined : Array.isArray(value) ? readEntries(item, value) : SLOW),
    asIs && ((value) => value === undefined || asIs(value)),
  );
};
export const textList = () => listOf(plainText());
export const optionalTextList = () => optionalListOf(plainText());

// Any JSON object, its fields left as they are.
export const anyRecord = () => withQuick(v.custom<Record<string, unknown>>(isPlainRecord), (value) => (isPlainRecord(value) ? value : SLOW), isPlainRecord);

// A map of names to entries, e.g. release channels by name; unreadable entries are dropped.
// Entries are read in full, or quickly (then in full where that fails).
function dictionaryOf<T>(item: Decoder<T>, quickly: boolean) {
  const read = quickly ? quickReads.get(item) : undefined;
  return (value: Record<string, unknown>): Record<string, T> => {
    const out: Record<string, T> = {};
    for (const [key, entry] of Object.entries(value)) {
      const quick = read ? read(entry) : SLOW;
      if (quick !== SLOW) {
        out[key] = quick as T;
        continue;
      }
      const result = v.safeParse(item, entry);
      if (result.success) out[key] = result.output;
    }
    return out;
  };
}

// A dictionary is as-is when each of its entries is (and none is named as a copy would drop).
const dictionaryAsIs = (item: object): AsIs | undefined => {
  const check = asIsReads.get(item);
  if (!check) return undefined;
  return (value) => {
    if (!isPlainRecord(value) || own.call(value, '__proto__')) return false;
    for (const key in value) if (own.call(value, key) && !check(value[key])) return false;
    return true;
  };
};

export const dictionary = <T>(item: Decoder<T>) => {
  const quick = dictionaryOf(item, true);
  return withQuick(v.fallback(v.pipe(anyRecord(), v.transform(dictionaryOf(item, false))), () => ({})), (value) => (isPlainRecord(value) ? quick(value) : SLOW), dictionaryAsIs(item));
};
export const optionalDictionary = <T>(item: Decoder<T>) => {
  const quick = dictionaryOf(item, true);
  const asIs = dictionaryAsIs(item);
  return withQuick(
    v.fallback(v.optional(v.pipe(anyRecord(), v.transform(dictionaryOf(item, false)))), undefined),
    (value) => (value === undefined ? undefined : isPlainRecord(value) ? quick(value) : SLOW),
    asIs && ((value) => value === undefined || asIs(value)),
  );
};

function withQuickRecord<S extends object>(schema: S, entries: v.ObjectEntries, keepOthers: boolean): S {
  const read = quickRecord(entries, keepOthers);
  // A record of exactly its fields drops the others: it is always a copy.
  return read ? withQuick(schema, read, keepOthers ? asIsRecord(entries) : undefined) : schema;
}

// A record (a JSON object, not a list) with the described fields; the others pass through.
export const record = <const E extends v.ObjectEntries>(entries: E) => withQuickRecord(v.pipe(anyRecord(), v.looseObject(entries)), entries, true);
// A record of exactly the described fields, for what other users send (an invite in a message):
// nothing else of it reaches the page.
export const onlyFields = <const E extends v.ObjectEntries>(entries: E) => withQuickRecord(v.pipe(anyRecord(), v.object(entries)), entries, false);
// A nested record that may be absent; one that cannot be read counts as absent.
export const optionalRecord = <const E extends v.ObjectEntries>(entries: E) => optionalOf(record(entries));
// A value that may be absent; one that cannot be read counts as absent.
function optionalOf<T>(decoder: Decoder<T>) {
  const read = quickReads.get(decoder);
  const asIs = asIsReads.get(decoder);
  const schema = v.fallback(v.optional(decoder), undefined);
  return read ? withQuick(schema, (value) => (value === undefined ? undefined : read(value)), asIs && ((value) => value === undefined || asIs(value))) : schema;
}
// A value that may be absent or null; one that cannot be read counts as absent.
export function optionalOrNull<T>(decoder: Decoder<T>) {
  const read = quickReads.get(decoder);
  const asIs = asIsReads.get(decoder);
  const schema = v.fallback(v.optional(v.nullable(decoder)), undefined);
  return read ? withQuick(schema, (value) => (value === undefined || value === null ? value : read(value)), asIs && ((value) => value === undefined || value === null || asIs(value))) : schema;
}

// The decoded value, or `otherwise` when it cannot be read.
export function decodeOr<T, F>(decoder: Decoder<T>, value: unknown, otherwise: F): T | F {
  const quick = readQuickly(decoder, value);
  if (quick) return quick.value;
  const result = v.safeParse(decoder, value);
  return result.success ? result.output : otherwise;
}
