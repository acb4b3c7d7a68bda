// Stored data that is one account's own (its kept chat messages, task copies, follows, title
// list, assistant conversation) lies under the base key followed by "@" and the account's id;
// signed out, under the base key alone. Another account never reads it.
import { readJson, type KeyValueStorage } from './page_storage';

// The signed-in account's record, which the web API client keeps.
export const CURRENT_USER_KEY = 'tovren_launcher_user';

export function storedUserId(storage: KeyValueStorage): string | null {
  const user = readJson(storage, CURRENT_USER_KEY);
  if (user === null || typeof user !== 'object' || Array.isArray(user)) return null;
  const id = (user as { id?: unknown }).id;
  return typeof id === 'string' && id !== '' ? id : null;
}

// The id is encoded, so that no id can reach into another key.
export function userKey(base: string, userId: string | null): string {
  return userId === null ? base : `${base}@${encodeURIComponent(userId)}`;
}

// The key of the account signed in now, for a read at once. A store that writes later (after a
// request, a stream, an unmount) takes an accountScope when it loads and writes through it.
export function signedInKey(storage: KeyValueStorage, base: string): string {
  return userKey(base, storedUserId(storage));
}

// What each account keeps under keys of its own: whole keys, and key prefixes followed by a
// channel or title id.
export const ACCOUNT_KEYS = ['tovren_launcher_local_apps', 'tovren_launcher_local_follows', 'tovren_launcher_ai_history'];
export const ACCOUNT_KEY_PREFIXES = ['tovren_launcher_chat_', 'tovren_launcher_tasks_'];
// Set once the copies kept before accounts had keys of their own were handed to an account.
export const SHARED_COPIES_ADOPTED_KEY = 'tovren_launcher_shared_copies_adopted';

// Earlier builds kept one copy for every account. The account signed in when this build first
// starts made them (tasks created offline, the catalogue that lets it reach its games offline),
// so they become its own, once; with nobody signed in they stay the signed-out copies.
export function adoptSharedCopies(storage: KeyValueStorage): void {
  try {
    if (!storage.keys || storage.getItem(SHARED_COPIES_ADOPTED_KEY) !== null) return;
    const owner = storedUserId(storage);
    if (owner !== null) {
      const shared = storage
        .keys()
        .filter((key) => !key.includes('@') && (ACCOUNT_KEYS.includes(key) || ACCOUNT_KEY_PREFIXES.some((prefix) => key.startsWith(prefix))));
      for (const key of shared) {
        const value = storage.getItem(key);
        const own = userKey(key, owner);
        if (value === null || storage.getItem(own) !== null) continue;
        storage.setItem(own, value);
        storage.removeItem(key);
      }
    }
    storage.setItem(SHARED_COPIES_ADOPTED_KEY, '1');
  } catch {
    // Unreadable storage: the copies stay where they are, and the next start tries again.
  }
}
