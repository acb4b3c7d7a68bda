// The page's local copies of the title list and of the followed titles, each account's own
// (what it may see and what it follows), and one for nobody signed in.
import { BUILTIN_CATALOG } from './builtin_catalog';
import { CatalogAppRecord } from './catalog_records';
import type { CatalogApp } from './types';
import { id, readEntries } from '../decode/fields';
import { pageStorage, readJson, type KeyValueStorage } from '../storage/page_storage';
import { signedInKey } from '../storage/user_keys';

export const LOCAL_APPS_KEY = 'tovren_launcher_local_apps';
export const LOCAL_FOLLOWS_KEY = 'tovren_launcher_local_follows';

export interface ConsoleLike {
  log(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  error(...args: unknown[]): void;
}

export interface LocalLists {
  loadLocalApps(): CatalogApp[];
  saveLocalApps(list: CatalogApp[]): void;
  loadLocalFollows(): string[];
  saveLocalFollows(ids: string[]): void;
}

const TITLE_ID = id();

export function createLocalLists(storage: KeyValueStorage, logger: ConsoleLike = console): LocalLists {
  return {
    loadLocalApps() {
      try {
        const text = storage.getItem(signedInKey(storage, LOCAL_APPS_KEY));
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
    saveLocalApps(list) {
      try {
        storage.setItem(signedInKey(storage, LOCAL_APPS_KEY), JSON.stringify(list));
      } catch (error) {
        logger.error('Error storing apps:', error);
      }
    },
    loadLocalFollows() {
      const parsed = readJson(storage, signedInKey(storage, LOCAL_FOLLOWS_KEY));
      return Array.isArray(parsed) ? readEntries(TITLE_ID, parsed) : [];
    },
    saveLocalFollows(ids) {
      try {
        storage.setItem(signedInKey(storage, LOCAL_FOLLOWS_KEY), JSON.stringify(ids));
      } catch (error) {
        logger.error('Error storing follows:', error);
      }
    },
  };
}

const pageLists = createLocalLists(pageStorage);

export const loadLocalApps = pageLists.loadLocalApps;
export const saveLocalApps = pageLists.saveLocalApps;
export const loadLocalFollows = pageLists.loadLocalFollows;
export const saveLocalFollows = pageLists.saveLocalFollows;

// When both the legacy "quellmoor" entry and its successor "ombertide" are listed, the
// legacy one goes. Returns the list unchanged (same array) when there is nothing to drop.
export function dropLegacyEntry(list: CatalogApp[]): CatalogApp[] {
  const hasSuccessor = list.some((app) => app.id === 'ombertide');
  if (!hasSuccessor || !list.some((app) => app.id === 'quellmoor')) return list;
  return list.filter((app) => app.id !== 'quellmoor');
}
