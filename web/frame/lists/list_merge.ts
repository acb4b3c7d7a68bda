// Taking a fresh reply into what the page already holds. Records that did not change stay the
// very objects the page had, so memoized rows skip them, and a reply that changes nothing gives
// back the previous value itself, so setting it as state renders nothing.

// Equality of JSON-shaped values: plain objects by their own keys, arrays by position. A long
// list is compared record by record at every refresh, so nothing is allocated on the way.
const own = Object.prototype.hasOwnProperty;
export function sameJson(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    if (a.length !== other.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameJson(a[i], other[i])) return false;
    return true;
  }
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  let keys = 0;
  for (const key in left) {
    if (!own.call(left, key)) continue;
    keys++;
    if (!own.call(right, key) || !sameJson(left[key], right[key])) return false;
  }
  for (const key in right) if (own.call(right, key)) keys--;
  return keys === 0;
}

// A reply read again hands back the records of its previous reading (see api/same_reply): a
// record found equal to one the page holds is not compared field by field a second time.
const foundEqual = new WeakMap<object, unknown>();
function sameRecord<T>(before: T, item: T): boolean {
  if (before === item) return true;
  if (typeof item !== 'object' || item === null) return sameJson(before, item);
  if (foundEqual.get(item) === before) return true;
  if (!sameJson(before, item)) return false;
  foundEqual.set(item, before);
  return true;
}

// The next list in the next list's order, made of the previous list's records wherever a record
// of the same key is unchanged; the previous list itself when nothing differs. A record at its
// old place is found there, changed or not; the previous list is looked up by key only once one
// has moved (a reload of 2,000 friends usually moves none, and this runs cold every 15 seconds).
export function reconcileList<T>(previous: readonly T[], next: readonly T[], keyOf: (item: T) => string): T[] {
  let byKey: Map<string, T> | null = null;
  const lookUp = (key: string) => {
    if (byKey === null) {
      byKey = new Map<string, T>();
      for (const item of previous) byKey.set(keyOf(item), item);
    }
    return byKey.get(key);
  };
  let unchanged = previous.length === next.length;
  const merged = next.map((item, index) => {
    const there = index < previous.length ? previous[index] : undefined;
    if (there === item) return item;
    const key = keyOf(item);
    if (there !== undefined && keyOf(there) === key) {
      if (sameRecord(there, item)) return there;
      // Changed where it was: the record its key names in the previous list is this one.
      unchanged = false;
      return item;
    }
    const before = lookUp(key);
    if (before !== undefined && sameRecord(before, item)) {
      if (there !== before) unchanged = false;
      return before;
    }
    unchanged = false;
    return item;
  });
  return unchanged ? (previous as T[]) : merged;
}
