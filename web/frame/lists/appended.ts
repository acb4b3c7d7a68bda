// Long lists that grow at their end (a channel's messages): a list made by appending to another
// remembers it, so that what was worked out for the shorter list (how far two lists agree, which
// ids a list holds) is carried over to the longer one rather than worked out again over every
// record at each poll.
//
// A list remembers its ancestors only weakly and only as far back as the comparisons look: an
// open channel makes a new list at every message that arrives, and a strong link to the list
// before would keep every earlier version of the channel alive for as long as it stays open.

// How many appends back a list is followed to the one it is compared with.
const LINEAGE_STEPS = 16;

// A list's nearest ancestors, the list it was appended to first.
const ancestors = new WeakMap<readonly unknown[], readonly WeakRef<readonly unknown[]>[]>();

// The ids of a list's records, kept with the list: a list appended to takes over the index of
// the one it was made from (which gives it up) and adds its new records' ids.
const indexes = new WeakMap<readonly unknown[], Set<string>>();

export function appendTo<T>(base: readonly T[], extra: readonly T[]): T[] {
  // One copy of the records as they lie (a spread walks them one by one: a poll of a 50,000-
  // message channel spent most of its own time there).
  const list = base.concat(extra);
  const before = ancestors.get(base) ?? [];
  ancestors.set(list, [new WeakRef(base), ...before.slice(0, LINEAGE_STEPS - 1)]);
  // The longer list takes the ids over now: the list it was made from is remembered weakly, and
  // once it is collected (the page drops it as soon as the longer one is shown) its index would
  // be out of reach, and a poll would gather 50,000 ids again.
  const ids = indexes.get(base);
  if (ids) {
    indexes.delete(base);
    indexes.set(list, ids);
    for (const { id } of extra as readonly { id: string }[]) ids.add(id);
  }
  return list;
}

function baseOf(list: readonly unknown[]): readonly unknown[] | undefined {
  return ancestors.get(list)?.[0]?.deref();
}

// How many records from the start `list` has in common with `previous`, position by position.
export function sharedPrefix<T>(previous: readonly T[], list: readonly T[]): number {
  if (previous === list) return previous.length;
  for (const ancestor of ancestors.get(list) ?? []) {
    if (ancestor.deref() === previous) return previous.length;
  }
  let same = 0;
  const shared = Math.min(previous.length, list.length);
  while (same < shared && previous[same] === list[same]) same++;
  return same;
}

export function idsOf(list: readonly { id: string }[]): Set<string> {
  const known = indexes.get(list);
  if (known) return known;
  const base = baseOf(list) as readonly { id: string }[] | undefined;
  const inherited = base ? indexes.get(base) : undefined;
  let ids: Set<string>;
  if (base && inherited) {
    indexes.delete(base);
    ids = inherited;
    for (let index = base.length; index < list.length; index++) ids.add(list[index].id);
  } else {
    ids = new Set(list.map((record) => record.id));
  }
  indexes.set(list, ids);
  return ids;
}

// A list whose ids were gathered while it was made.
export function withIds<T extends { id: string }>(list: T[], ids: Set<string>): T[] {
  indexes.set(list, ids);
  return list;
}
