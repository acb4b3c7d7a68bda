// Long lists that grow at their end (a channel's messages): a list made by appending to another
// remembers it, so that what was worked out for the shorter list (how far two lists agree, which
// ids a list holds) is carried over to the longer one rather than worked out again over every
// record at each poll.

const bases = new WeakMap<readonly unknown[], readonly unknown[]>();
// How many appends back a list is followed to the one it is compared with.
const LINEAGE_STEPS = 16;

export function appendTo<T>(base: readonly T[], extra: readonly T[]): T[] {
  const list = [...base, ...extra];
  bases.set(list, base);
  return list;
}

// How many records from the start `list` has in common with `previous`, position by position.
export function sharedPrefix<T>(previous: readonly T[], list: readonly T[]): number {
  let step: readonly unknown[] | undefined = list;
  for (let steps = 0; step !== undefined && steps <= LINEAGE_STEPS; steps++) {
    if (step === previous) return previous.length;
    step = bases.get(step);
  }
  let same = 0;
  const shared = Math.min(previous.length, list.length);
  while (same < shared && previous[same] === list[same]) same++;
  return same;
}

// The ids of a list's records, kept with the list: a list appended to takes over the index of
// the one it was made from (which gives it up) and adds its new records' ids.
const indexes = new WeakMap<readonly unknown[], Set<string>>();

export function idsOf(list: readonly { id: string }[]): Set<string> {
  const known = indexes.get(list);
  if (known) return known;
  const base = bases.get(list) as readonly { id: string }[] | undefined;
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
