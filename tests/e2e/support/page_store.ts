// The page's durable data as the page keeps it: the page store (IndexedDB) beside local storage.
// A read here starts after the page's pending writes (the engine runs a store's transactions in
// the order they were made), so it sees what the page has written.
import type { Page } from 'playwright-core';

/** Every entry of the page store. */
export function pageStoreEntries(page: Page): Promise<Record<string, string>> {
  return page.evaluate(
    () =>
      new Promise<Record<string, string>>((resolve, reject) => {
        const open = indexedDB.open('tovren_launcher');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const database = open.result;
          if (!database.objectStoreNames.contains('entries')) {
            database.close();
            resolve({});
            return;
          }
          const entries = database.transaction('entries').objectStore('entries');
          const keys = entries.getAllKeys();
          const values = entries.getAll();
          values.onsuccess = () => {
            database.close();
            resolve(Object.fromEntries(keys.result.map((key, index) => [String(key), String(values.result[index])])));
          };
          values.onerror = () => reject(values.error);
        };
      }),
  );
}

/** One entry of the page store, parsed; null when there is none. */
export async function storedJson(page: Page, key: string): Promise<unknown> {
  const text = (await pageStoreEntries(page))[key];
  return text === undefined ? null : (JSON.parse(text) as unknown);
}
