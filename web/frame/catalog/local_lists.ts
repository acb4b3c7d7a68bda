// The page's local copies of the title list and of the followed titles, each account's own
// (what it may see and what it follows), and one for nobody signed in.
import { BUILTIN_CATALOG } from './builtin_catalog';
import { CatalogAppRecord } from './catalog_records';
import type { CatalogApp } from './types';
import { id, readEntries } from '../decode/fields';
import { readJson, type KeyValueStorage } from '../storage/page_storage';
import { accountScope, type AccountScope } from '../storage/account_scope';

export const LOCAL_APPS_KEY = 'tovren_launcher_local_apps';
export const LOCAL_FOLLOWS_KEY = 'tovren_launcher_local_follows';

export interface ConsoleLike {
  log(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  error(...args: unknown[]): void;
}

// The local copy of a long catalogue takes the page's one thread for a tenth of a second and more
// to write, right when the catalogue arrives. It is a copy for offline use: from this many titles
// it is written once the page has a moment with nothing to do (or is going away), and until then
// reads see the list that is on its way. A copy equal to the stored one is not written again.
export const DEFERRED_FROM = 500;

export type LaterWrite = (write: () => void) => void;

// The page is idle, too, while its first frame waits for the pictures of the catalogue just
// saved: the write waits a moment first, by when the list is on screen.
const IDLE_AFTER_MS = 1000;

export const whenIdle: LaterWrite = (write) => {
  if (typeof window === 'undefined') return write();
  const idle = window as Window & { requestIdleCallback?: (callback: () => void, options?: { timeout: number }) => number };
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    window.removeEventListener('pagehide', once);
    write();
  };
  window.addEventListener('pagehide', once);
  window.setTimeout(() => {
    if (idle.requestIdleCallback) idle.requestIdleCallback(once, { timeout: 5000 });
    else once();
  }, IDLE_AFTER_MS);
};

// Each takes the account whose copy it is (taken before a request was awaited); without one,
// the account signed in now.
export interface LocalLists {
  // Settles once the stored copies can be read (the page store reads them after the first screen).
  whenLoaded(): Promise<void>;
  loadLocalApps(account?: AccountScope): CatalogApp[];
  saveLocalApps(list: CatalogApp[], account?: AccountScope): void;
  loadLocalFollows(account?: AccountScope): string[];
  saveLocalFollows(ids: string[], account?: AccountScope): void;
}

const TITLE_ID = id();

export function createLocalLists(
  storage: KeyValueStorage,
  logger: ConsoleLike = console,
  later: LaterWrite = whenIdle,
  whenLoaded: () => Promise<void> = () => Promise.resolve(),
): LocalLists {
  // A long list on its way to storage, under the key of the account it was saved for.
  let pending: { key: string; list: CatalogApp[] } | null = null;
  const writeApps = (key: string, list: CatalogApp[]) => {
    try {
      const text = JSON.stringify(list);
      if (list.length < DEFERRED_FROM || storage.getItem(key) !== text) storage.setItem(key, text);
    } catch (error) {
      logger.error('Error storing apps:', error);
    }
  };
  return {
    whenLoaded,
    loadLocalApps(account = accountScope(storage)) {
      const key = account.key(LOCAL_APPS_KEY);
      if (pending?.key === key) return [...pending.list];
      try {
        const text = storage.getItem(key);
        if (text !== null) {
          // Entries that cannot be read (no id) are left out; a list left empty is no list.
          const parsed: unknown = JSON.parse(text);
          const apps = Array.isArray(parsed) ? readEntries(CatalogAppRecord, parsed) : [];
          if (apps.length > 0) return apps;
        }
      } catch (error) {
        logger.error('Error reading stored apps:', error);
      }
      return [...BUILTIN_CATALOG];
    },
    saveLocalApps(list, account = accountScope(storage)) {
      const key = account.key(LOCAL_APPS_KEY);
      // Another account's list still on its way is written now, under its own key.
      if (pending && pending.key !== key) {
        writeApps(pending.key, pending.list);
        pending = null;
      }
      if (list.length < DEFERRED_FROM) {
        pending = null;
        writeApps(key, list);
        return;
      }
      const waiting = pending !== null;
      pending = { key, list };
      if (waiting) return;
      later(() => {
        const latest = pending;
        pending = null;
        if (latest) writeApps(latest.key, latest.list);
      });
    },
    loadLocalFollows(account = accountScope(storage)) {
      const parsed = readJson(storage, account.key(LOCAL_FOLLOWS_KEY));
      return Array.isArray(parsed) ? readEntries(TITLE_ID, parsed) : [];
    },
    saveLocalFollows(ids, account = accountScope(storage)) {
      try {
        storage.setItem(account.key(LOCAL_FOLLOWS_KEY), JSON.stringify(ids));
      } catch (error) {
        logger.error('Error storing follows:', error);
      }
    },
  };
}


// When both the legacy "quellmoor" entry and its successor "ombertide" are listed, the
// legacy one goes. Returns the list unchanged (same array) when there is nothing to drop.
export function dropLegacyEntry(list: CatalogApp[]): CatalogApp[] {
  const hasSuccessor = list.some((app) => app.id === 'ombertide');
  if (!hasSuccessor || !list.some((app) => app.id === 'quellmoor')) return list;
  return list.filter((app) => app.id !== 'quellmoor');
}
