// For the property tests of what enters the page: the shapes a caller may rely on (checked
// without the decoders under test), and fast-check arbitraries that spoil a well-formed record
// the way a service or a hand edit does: a field removed, set to null or given another type, an
// entry of a list replaced, or the whole value swapped for something else.
import fc from 'fast-check';

// A shape tells what is wrong with a value, or null when it conforms.
export type Shape = (value: unknown, path: string) => string | null;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const wrong = (path: string, expected: string, value: unknown) => `${path || 'the value'}: expected ${expected}, got ${JSON.stringify(value) ?? String(value)}`;

export const str: Shape = (value, path) => (typeof value === 'string' ? null : wrong(path, 'text', value));
export const num: Shape = (value, path) => (typeof value === 'number' && Number.isFinite(value) ? null : wrong(path, 'a finite number', value));
export const bool: Shape = (value, path) => (typeof value === 'boolean' ? null : wrong(path, 'a boolean', value));
export const anything: Shape = () => null;
export const nothing: Shape = (value, path) => (value === undefined ? null : wrong(path, 'nothing', value));
export const opt =
  (shape: Shape): Shape =>
  (value, path) =>
    value === undefined ? null : shape(value, path);
export const nul =
  (shape: Shape): Shape =>
  (value, path) =>
    value === null ? null : shape(value, path);
export const oneOf =
  (...values: string[]): Shape =>
  (value, path) =>
    typeof value === 'string' && values.includes(value) ? null : wrong(path, values.join(' | '), value);
export const nonEmpty: Shape = (value, path) => (typeof value === 'string' && value !== '' ? null : wrong(path, 'a non-empty text', value));
export const list =
  (shape: Shape): Shape =>
  (value, path) => {
    if (!Array.isArray(value)) return wrong(path, 'a list', value);
    for (const [i, entry] of value.entries()) {
      const problem = shape(entry, `${path}[${i}]`);
      if (problem) return problem;
    }
    return null;
  };
export const dict =
  (shape: Shape): Shape =>
  (value, path) => {
    if (!isRecord(value)) return wrong(path, 'a record', value);
    for (const [key, entry] of Object.entries(value)) {
      const problem = shape(entry, `${path}.${key}`);
      if (problem) return problem;
    }
    return null;
  };
// A record with at least these fields (others may pass through).
export const fields =
  (entries: Record<string, Shape>): Shape =>
  (value, path) => {
    if (!isRecord(value)) return wrong(path, 'a record', value);
    for (const [key, shape] of Object.entries(entries)) {
      const problem = shape(value[key], path === '' ? key : `${path}.${key}`);
      if (problem) return problem;
    }
    return null;
  };

export function problemOf(shape: Shape, value: unknown): string | null {
  return shape(value, '');
}

type Step = string | number;

// Every place in a JSON value that a spoiling can hit: fields of records and entries of lists.
function placesOf(value: unknown, at: Step[] = []): Step[][] {
  if (Array.isArray(value)) return value.flatMap((entry, i) => [[...at, i], ...placesOf(entry, [...at, i])]);
  if (isRecord(value)) return Object.entries(value).flatMap(([key, entry]) => [[...at, key], ...placesOf(entry, [...at, key])]);
  return [];
}

const OTHER_TYPES: unknown[] = [null, 42, -1.5, 0, '', 'x', '7', true, false, {}, [], ['x'], { id: 'x' }];

type Spoiling = { kind: 'remove' } | { kind: 'replace'; value: unknown };

const spoiling: fc.Arbitrary<Spoiling> = fc.oneof(
  fc.constant<Spoiling>({ kind: 'remove' }),
  fc.constant<Spoiling>({ kind: 'replace', value: null }),
  fc.constantFrom(...OTHER_TYPES).map((value): Spoiling => ({ kind: 'replace', value })),
);

function spoiled(value: unknown, place: Step[], how: Spoiling): unknown {
  if (place.length === 0) return how.kind === 'remove' ? undefined : how.value;
  const [step, ...rest] = place;
  if (Array.isArray(value) && typeof step === 'number') {
    const copy = [...value];
    if (rest.length === 0 && how.kind === 'remove') copy.splice(step, 1);
    else copy[step] = spoiled(copy[step], rest, how);
    return copy;
  }
  if (isRecord(value) && typeof step === 'string') {
    const copy = { ...value };
    if (rest.length === 0 && how.kind === 'remove') delete copy[step];
    else copy[step] = spoiled(copy[step], rest, how);
    return copy;
  }
  return value;
}

// A well-formed value with one to five places spoiled, or replaced whole.
export function spoilt(wellFormed: unknown): fc.Arbitrary<unknown> {
  const places = placesOf(wellFormed);
  const whole = fc.constantFrom<unknown>(null, [], [wellFormed], 'x', 42, true, {});
  if (places.length === 0) return whole;
  const some = fc
    .array(fc.tuple(fc.constantFrom(...places), spoiling), { minLength: 1, maxLength: 5 })
    .map((changes) => changes.reduce<unknown>((value, [place, how]) => spoiled(value, place, how), wellFormed));
  return fc.oneof({ arbitrary: some, weight: 9 }, { arbitrary: whole, weight: 1 });
}
