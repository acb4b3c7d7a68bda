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

// The key of the account signed in now.
export function signedInKey(storage: KeyValueStorage, base: string): string {
  return userKey(base, storedUserId(storage));
}
