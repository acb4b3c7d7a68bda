// The page's durable data (the signed-in account, kept chat messages, the catalogue copy,
// follows, votes, tasks) lives in a store that has room and says when a write failed, unlike
// the web view's local storage, which refuses a long catalogue and commits lazily. Reads are
// synchronous, from a copy in memory that `load` fills before the page reads it; every change
// goes to the backend in order, and what could not be kept is told to the listeners (the
// window's notice) and to whoever waits on `whenKept`.
import type { KeyValueStorage } from './page_storage';

export interface StoreBackend {
  // The entries whose keys `large` holds, or those it does not.
  read(large: boolean): Promise<[string, string][]>;
  // One change set, all or nothing; a null value removes the key.
  write(changes: [string, string | null][]): Promise<void>;
}

export interface DurableStore extends KeyValueStorage {
  keys(): string[];
  // The ordinary entries and then, without holding up the page, the large ones (the catalogue
  // copies). Entries found in `legacy` are moved over once the store has them.
  load(): Promise<void>;
  isLoaded(): boolean;
  // Settles once the large entries are in too (at once for a store that never loads them).
  whenLargeLoaded(): Promise<void>;
  // Null once the latest change of the key was kept; else why it was not.
  whenKept(key: string): Promise<string | null>;
  // Hears every failed and every kept change, so that a notice goes once its data is kept again.
  onChange(listener: (key: string, failure: string | null) => void): () => void;
}

export interface DurableStoreOptions {
  // Keys whose entries are read after the others (the catalogue copies).
  isLarge(key: string): boolean;
  // Where earlier builds kept these entries; only its keys that `owns` accepts are moved.
  legacy?: KeyValueStorage;
  owns?(key: string): boolean;
  logger?: Pick<Console, 'warn'>;
  // How long the page waits for the ordinary entries before it goes on without them.
  readDeadlineMs?: number;
}

// A store that never answers (an engine stuck on its files) must not keep the window blank.
const READ_DEADLINE_MS = 5000;

function causeOf(error: unknown): string {
  if (error instanceof Error || (typeof DOMException !== 'undefined' && error instanceof DOMException)) {
    const { name, message } = error as Error;
    return message && name && name !== 'Error' && !message.startsWith(name) ? `${name}: ${message}` : message || name;
  }
  return String(error);
}

export function createDurableStore(backend: StoreBackend, options: DurableStoreOptions): DurableStore {
  const values = new Map<string, string>();
  // Keys changed on this page before their part was read: the change is newer.
  const changedEarly = new Set<string>();
  // Keys whose latest write failed: writing the same value again is tried again.
  const unkept = new Set<string>();
  const outcomes = new Map<string, Promise<string | null>>();
  const listeners = new Set<(key: string, failure: string | null) => void>();
  const logger = options.logger ?? console;
  let batch: Map<string, string | null> | null = null;
  let pendingWrite: Promise<void> = Promise.resolve();
  let queue: Promise<unknown> = Promise.resolve();
  let smallLoaded = false;
  let largeLoaded = false;
  let loading: Promise<void> | null = null;
  let largeLoading: Promise<void> = Promise.resolve();

  const loadedFor = (key: string) => (options.isLarge(key) ? largeLoaded : smallLoaded);

  function tell(key: string, failure: string | null) {
    for (const listener of [...listeners]) {
      try {
        listener(key, failure);
      } catch (error) {
        logger.warn('A listener of the page store failed:', error);
      }
    }
  }

  // Changes made in one task go out as one write, after those before them. A change that moves
  // an entry of an earlier build is not told: until it is kept, the entry stays where it was.
  function change(key: string, value: string | null, told = true): Promise<string | null> {
    if (!loadedFor(key)) changedEarly.add(key);
    if (batch === null) {
      const changes = new Map<string, string | null>();
      batch = changes;
      const written = new Promise<void>((resolve) => queueMicrotask(resolve)).then(() => {
        batch = null;
        const sent = queue.then(() => backend.write([...changes]));
        queue = sent.catch(() => undefined);
        return sent;
      });
      written.catch(() => undefined);
      pendingWrite = written;
    }
    batch.set(key, value);
    const outcome = pendingWrite.then(
      () => null,
      (error: unknown) => causeOf(error),
    );
    outcomes.set(key, outcome);
    void outcome.then((failure) => {
      if (outcomes.get(key) !== outcome) return;
      if (failure === null) unkept.delete(key);
      else unkept.add(key);
      if (failure !== null) logger.warn(`Could not keep ${key}:`, failure);
      if (told) tell(key, failure);
    });
    return outcome;
  }

  // Entries of earlier builds are taken unless this page changed them already, and leave the
  // old storage once they are kept here: until then they stay where they were, so nothing is lost.
  function adopt(large: boolean, found: [string, string][]) {
    for (const [key, value] of found) if (!changedEarly.has(key)) values.set(key, value);
    const legacy = options.legacy;
    if (!legacy?.keys || !options.owns) return;
    let legacyKeys: string[];
    try {
      legacyKeys = legacy.keys();
    } catch {
      return;
    }
    for (const key of legacyKeys) {
      if (!options.owns(key) || options.isLarge(key) !== large) continue;
      let value: string | null;
      try {
        value = legacy.getItem(key);
      } catch {
        continue;
      }
      if (value === null) continue;
      const leave = () => {
        try {
          legacy.removeItem(key);
        } catch {
          // Left behind; the store's own entry wins at every later start.
        }
      };
      if (values.has(key) || changedEarly.has(key)) {
        leave();
        continue;
      }
      values.set(key, value);
      void change(key, value, false).then((failure) => {
        if (failure === null) leave();
      });
    }
  }

  async function readPart(large: boolean): Promise<void> {
    let found: [string, string][] = [];
    try {
      const read = backend.read(large);
      if (large) found = await read;
      else {
        let timer: ReturnType<typeof setTimeout> | undefined;
        const late = new Promise<never>((_, reject) => {
          timer = setTimeout(() => reject(new Error('The page store did not answer')), options.readDeadlineMs ?? READ_DEADLINE_MS);
        });
        found = await Promise.race([read, late]).finally(() => clearTimeout(timer));
      }
    } catch (error) {
      logger.warn('The page store could not be read:', causeOf(error));
    }
    adopt(large, found);
    if (large) largeLoaded = true;
    else smallLoaded = true;
  }

  const store: DurableStore = {
    getItem(key) {
      return values.get(key) ?? null;
    },
    setItem(key, value) {
      if (values.get(key) === value && !changedEarly.has(key) && !unkept.has(key) && loadedFor(key)) return;
      values.set(key, value);
      void change(key, value);
    },
    removeItem(key) {
      if (!values.has(key) && !unkept.has(key) && loadedFor(key)) return;
      values.delete(key);
      void change(key, null);
    },
    keys() {
      return [...values.keys()];
    },
    load() {
      loading ??= readPart(false).then(() => {
        largeLoading = readPart(true);
      });
      return loading;
    },
    isLoaded() {
      return smallLoaded;
    },
    async whenLargeLoaded() {
      await loading;
      await largeLoading;
    },
    whenKept(key) {
      return outcomes.get(key) ?? Promise.resolve(null);
    },
    onChange(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return store;
}
