// Storage as the page's modules use it. Reading the browser's storage can itself throw
// (storage disabled, quota), so every access goes through these helpers.
import { isDurableKey, isLargeKey, LARGE_PREFIXES } from './durable_keys';
import { createDurableStore, type DurableStore } from './durable_store';
import { indexedBackend } from './indexed_backend';

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
  // Every key stored now; storages that cannot list them leave it out.
  keys?(): string[];
}

function browserStorage(): KeyValueStorage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

// Storage that finds the browser's local storage at every call, so tests and a storage that
// appears late are served alike. Failures surface as exceptions, like the browser's own.
const localPageStorage: KeyValueStorage = {
  getItem(key) {
    const storage = browserStorage();
    if (!storage) throw new Error('Local storage is not available');
    return storage.getItem(key);
  },
  setItem(key, value) {
    const storage = browserStorage();
    if (!storage) throw new Error('Local storage is not available');
    storage.setItem(key, value);
  },
  removeItem(key) {
    const storage = browserStorage();
    if (!storage) throw new Error('Local storage is not available');
    storage.removeItem(key);
  },
  keys() {
    const storage = window.localStorage;
    const keys: string[] = [];
    for (let index = 0; index < storage.length; index++) {
      const key = storage.key(index);
      if (key !== null) keys.push(key);
    }
    return keys;
  },
};

// The page's storage: its durable data in the page store, every other entry (view settings,
// the address override) in local storage. Without a page store (an engine without IndexedDB,
// as the unit tests' jsdom) everything is in local storage.
export function routedStorage(local: KeyValueStorage, durable: DurableStore | null): KeyValueStorage {
  const route = (key: string) => (durable !== null && isDurableKey(key) ? durable : local);
  return {
    getItem: (key) => route(key).getItem(key),
    setItem: (key, value) => route(key).setItem(key, value),
    removeItem: (key) => route(key).removeItem(key),
    keys() {
      const own = local.keys?.() ?? [];
      return durable === null ? own : [...own.filter((key) => !isDurableKey(key)), ...durable.keys()];
    },
  };
}

const durable: DurableStore | null =
  typeof indexedDB === 'undefined'
    ? null
    : createDurableStore(indexedBackend(indexedDB, LARGE_PREFIXES), { isLarge: isLargeKey, legacy: localPageStorage, owns: isDurableKey });

export const pageStorage: KeyValueStorage = routedStorage(localPageStorage, durable);

// The page store's life as the page sees it; without one, everything is in at once and kept
// as local storage keeps it.
export const pageStore = {
  // Before anything reads the durable data (the page's first module starts it).
  load: (): Promise<void> => durable?.load() ?? Promise.resolve(),
  isLoaded: (): boolean => durable?.isLoaded() ?? true,
  whenLargeLoaded: (): Promise<void> => durable?.whenLargeLoaded() ?? Promise.resolve(),
  // Null once the latest change of the key was kept, else why not.
  whenKept: (key: string): Promise<string | null> => (durable !== null && isDurableKey(key) ? durable.whenKept(key) : Promise.resolve(null)),
  onChange: (listener: (key: string, failure: string | null) => void): (() => void) => durable?.onChange(listener) ?? (() => undefined),
};

// Reads a key, a failure counting as nothing stored.
export function readKey(storage: KeyValueStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

// Reads and parses a JSON entry; missing, unreadable or unparsable counts as undefined.
export function readJson(storage: KeyValueStorage, key: string): unknown {
  const text = readKey(storage, key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}
