// The page store's backend in the web view's IndexedDB: one object store of text entries. A
// write counts as done when its transaction completes, which the engine reports only once the
// entries are in its database on disk (strict durability), and a full disk or a refusal aborts
// the transaction with its cause. Entries under the large prefixes are read on their own, so
// that the page need not wait for them.
import type { StoreBackend } from './durable_store';

const DATABASE = 'tovren_launcher';
const ENTRIES = 'entries';
// No code unit sorts after it: every key that starts with a prefix lies below prefix + this.
const AFTER_ALL = '\uffff';

function opened(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(ENTRIES);
    request.onsuccess = () => {
      const database = request.result;
      // A later version opened elsewhere (another page of a newer build) takes over.
      database.onversionchange = () => database.close();
      resolve(database);
    };
    request.onerror = () => reject(request.error ?? new Error('The page store could not be opened'));
    request.onblocked = () => reject(new Error('The page store is held by another page'));
  });
}

// The key ranges outside every prefix, in order.
function rangesOutside(prefixes: string[]): IDBKeyRange[] {
  const sorted = [...prefixes].sort();
  if (sorted.length === 0) return [IDBKeyRange.lowerBound('')];
  const ranges = [IDBKeyRange.upperBound(sorted[0], true)];
  for (let index = 0; index < sorted.length; index++) {
    const from = sorted[index] + AFTER_ALL;
    const next = sorted[index + 1];
    ranges.push(next === undefined ? IDBKeyRange.lowerBound(from, true) : IDBKeyRange.bound(from, next, true, true));
  }
  return ranges;
}

function done(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error ?? new Error('The write was not completed'));
    transaction.onerror = () => undefined;
  });
}

export function indexedBackend(factory: IDBFactory, largePrefixes: string[]): StoreBackend {
  let database: Promise<IDBDatabase> | null = null;
  // A store that could not be opened (its folder full, say) is tried again at the next call.
  const open = () => {
    database ??= opened(factory).catch((error: unknown) => {
      database = null;
      throw error;
    });
    return database;
  };
  return {
    async read(large) {
      const db = await open();
      const transaction = db.transaction(ENTRIES, 'readonly');
      const entries = transaction.objectStore(ENTRIES);
      const ranges = large ? largePrefixes.map((prefix) => IDBKeyRange.bound(prefix, prefix + AFTER_ALL)) : rangesOutside(largePrefixes);
      const parts = ranges.map(
        (range) =>
          new Promise<[string, string][]>((resolve, reject) => {
            const keys = entries.getAllKeys(range);
            const values = entries.getAll(range);
            values.onsuccess = () => {
              const found: [string, string][] = [];
              keys.result.forEach((key, index) => {
                const value: unknown = values.result[index];
                if (typeof key === 'string' && typeof value === 'string') found.push([key, value]);
              });
              resolve(found);
            };
            values.onerror = () => reject(values.error);
          }),
      );
      await done(transaction);
      return (await Promise.all(parts)).flat();
    },
    async write(changes) {
      const db = await open();
      const transaction = db.transaction(ENTRIES, 'readwrite', { durability: 'strict' });
      const entries = transaction.objectStore(ENTRIES);
      for (const [key, value] of changes) {
        if (value === null) entries.delete(key);
        else entries.put(value, key);
      }
      await done(transaction);
    },
  };
}
