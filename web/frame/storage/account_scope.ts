// One account's stored data, bound to the account it was taken for. A store takes a scope when
// it loads (or when an operation starts, before anything is awaited) and writes through it, so
// that whatever arrives later (a reply, a streamed piece, an unmount) still lands under that
// account's own key: a sign-out or a switch in between never moves one account's data under the
// signed-out key or another account's key. Holders that show the data to the user ask
// `isCurrent()` (or watch the account) and load afresh once it changed.
import { readJson as readJsonKey, readKey, type KeyValueStorage } from './page_storage';
import { storedUserId, userKey } from './user_keys';

export interface AccountScope {
  // The account the scope was taken for; null when nobody was signed in.
  readonly userId: string | null;
  key(base: string): string;
  // Still the account signed in now.
  isCurrent(): boolean;
  // Unreadable storage counts as nothing stored.
  read(base: string): string | null;
  readJson(base: string): unknown;
  // These throw the storage's own failures (full, disabled); callers decide what is lost.
  write(base: string, text: string): void;
  remove(base: string): void;
}

// The account signed in now unless another is named (a view that knows whose data it shows).
export function accountScope(storage: KeyValueStorage, userId: string | null = storedUserId(storage)): AccountScope {
  const key = (base: string) => userKey(base, userId);
  return {
    userId,
    key,
    isCurrent: () => storedUserId(storage) === userId,
    read: (base) => readKey(storage, key(base)),
    readJson: (base) => readJsonKey(storage, key(base)),
    write: (base, text) => storage.setItem(key(base), text),
    remove: (base) => storage.removeItem(key(base)),
  };
}
