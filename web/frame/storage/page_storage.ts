// Local storage as the page's modules use it. Reading the browser's storage can itself throw
// (storage disabled, quota), so every access goes through these helpers.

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
export const pageStorage: KeyValueStorage = {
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
