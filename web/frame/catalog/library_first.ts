// The library's first screen of a long catalogue, shown as soon as the reply is parsed, before its
// titles are read: the list's first rows and, of the whole list, only what that screen shows of it
// (how many titles, how many followed, whether a title makes the account a developer). The
// library's order is the reply's, so the first rows are those the whole list starts with, and the
// rest is read from the reply's fields with the title's own decoders: the first screen is what
// the whole list then shows.
import type { TitleFacts } from './catalog_records';
import type { CatalogApp } from './types';

// Catalogues this long are shown this way; a shorter one is read in one go.
export const LONG_CATALOGUE_FROM = 500;
// Rows the first screen holds: more than the tallest window shows.
export const LIBRARY_FIRST_ROWS = 40;

type DeveloperFacts = Pick<CatalogApp, 'canAdmin' | 'isOwner' | 'ownerId'>;

export interface LibraryFirst {
  // The list's first rows, the same records the whole list will hold.
  rows: CatalogApp[];
  total: number;
  followed: number;
  // The titles that may make the account a developer; none of the others can.
  grants: DeveloperFacts[];
}

const mayGrant = (facts: TitleFacts) => facts.canAdmin === true || facts.isOwner === true || facts.ownerId !== undefined;

// `facts`: of every title the list keeps, in order; `localFollows`: the follows that mark the
// titles besides their own marks (this machine's, when the reply's marks do not count), or null.
export function libraryFirst(rows: CatalogApp[], facts: readonly TitleFacts[], localFollows: ReadonlySet<string> | null): LibraryFirst {
  let followed = 0;
  for (const title of facts) if (title.isFollowed === true || localFollows?.has(title.id) === true) followed++;
  return { rows, total: facts.length, followed, grants: facts.filter(mayGrant) };
}

// Where a load's first screen is told: the latest one, and who listens for it.
export interface LibraryFirstChannel {
  tell(first: LibraryFirst): void;
  readonly current: LibraryFirst | null;
  // Hears the current one at once, if any, then each later one; gives the way to stop.
  listen(then: (first: LibraryFirst) => void): () => void;
}

export function libraryFirstChannel(): LibraryFirstChannel {
  let current: LibraryFirst | null = null;
  const listeners = new Set<(first: LibraryFirst) => void>();
  return {
    tell(first) {
      current = first;
      for (const listener of [...listeners]) listener(first);
    },
    get current() {
      return current;
    },
    listen(then) {
      listeners.add(then);
      if (current) then(current);
      return () => listeners.delete(then);
    },
  };
}
