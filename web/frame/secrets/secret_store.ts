// Secrets the page holds (the web API token, the assistant's provider keys). Inside the
// launcher they live in the native secret store (the keyring); outside it, in memory for the
// page's life. Never in local storage. Reads are synchronous from a cache filled by `preload`;
// the page draws before that has finished, so what reads a secret at start waits for `whenLoaded`.
import { isNative } from '../native/bridge';
import { SECRET_NAMES, nativeSecrets, type SecretName } from '../native/wrappers';

export type { SecretName };

export interface SecretBackend {
  get(name: SecretName): Promise<string | null>;
  set(name: SecretName, value: string): Promise<void>;
  delete(name: SecretName): Promise<void>;
}

export function createMemorySecretBackend(): SecretBackend {
  const values = new Map<SecretName, string>();
  return {
    get: async (name) => values.get(name) ?? null,
    set: async (name, value) => {
      values.set(name, value);
    },
    delete: async (name) => {
      values.delete(name);
    },
  };
}

const nativeSecretBackend: SecretBackend = {
  async get(name) {
    const value = await nativeSecrets.get(name);
    return typeof value === 'string' ? value : null;
  },
  async set(name, value) {
    await nativeSecrets.set(name, value);
  },
  async delete(name) {
    await nativeSecrets.delete(name);
  },
};

export interface SecretStore {
  // Loads every secret into memory, then runs `then` (moving an old token in, say) before the
  // store counts as loaded. Never rejects.
  preload(then?: (store: SecretStore) => Promise<void>): Promise<void>;
  // Settles once the latest preload has; at once when none was started.
  whenLoaded(): Promise<void>;
  // Whether no preload is under way, so that a caller can go on in the same task.
  isLoaded(): boolean;
  get(name: SecretName): string | null;
  // Changes the value at once and persists it in the background; null or "" removes it.
  // The returned promise tells whether the backend took it; it never rejects.
  set(name: SecretName, value: string | null): Promise<boolean>;
  // Settles once the changes made so far to `name` have been persisted or refused: null when
  // the latest was kept, else why not (the value then lives for this session only).
  whenKept(name: SecretName): Promise<string | null>;
}

export interface Logger {
  warn(...args: unknown[]): void;
}

export function createSecretStore(backend: SecretBackend, logger: Logger = console): SecretStore {
  const cache = new Map<SecretName, string>();
  // Persist calls per name are chained so that a later change cannot be overtaken; each
  // settles with the cause of its failure, or null.
  const queues = new Map<SecretName, Promise<string | null>>();

  function persist(name: SecretName, value: string | null): Promise<boolean> {
    const previous = queues.get(name) ?? Promise.resolve(null);
    const settled = previous
      .then(() => (value === null ? backend.delete(name) : backend.set(name, value)))
      .then(
        () => null,
        (error: unknown) => {
          // The message names the secret, never its value.
          const cause = errorText(error);
          logger.warn(`Could not persist secret ${name}:`, cause);
          return cause === '' ? 'the secret store refused it' : cause;
        },
      );
    queues.set(name, settled);
    return settled.then((cause) => cause === null);
  }

  let loading: Promise<void> = Promise.resolve();
  let pending = 0;

  const store: SecretStore = {
    preload(then) {
      pending++;
      loading = (async () => {
        await Promise.all(
          SECRET_NAMES.map(async (name) => {
            try {
              const value = await backend.get(name);
              if (value !== null && value !== '') cache.set(name, value);
              else cache.delete(name);
            } catch (error) {
              logger.warn(`Could not read secret ${name}:`, errorText(error));
            }
          }),
        );
        try {
          await then?.(store);
        } catch (error) {
          logger.warn('Could not finish loading the secrets:', errorText(error));
        }
        pending--;
      })();
      return loading;
    },
    whenLoaded() {
      return loading;
    },
    isLoaded() {
      return pending === 0;
    },
    get(name) {
      return cache.get(name) ?? null;
    },
    set(name, value) {
      const normalized = value === null || value === '' ? null : value;
      if (normalized === null) cache.delete(name);
      else cache.set(name, normalized);
      return persist(name, normalized);
    },
    whenKept(name) {
      return queues.get(name) ?? Promise.resolve(null);
    },
  };
  return store;
}

const LEGACY_TOKEN_KEY = 'tovren_launcher_token';

export interface LegacyStorage {
  getItem(key: string): string | null;
  removeItem(key: string): void;
}

// An older launcher kept the token in plain local storage: move it into the secret store and
// remove the plain entry once the store holds it.
export async function migrateLegacyToken(store: SecretStore, storage: LegacyStorage, logger: Logger = console): Promise<void> {
  let plain: string | null = null;
  try {
    plain = storage.getItem(LEGACY_TOKEN_KEY);
  } catch {
    return;
  }
  if (plain === null) return;
  if (plain.trim() === '') {
    safeRemove(storage, LEGACY_TOKEN_KEY);
    return;
  }
  // A token already in the secret store is newer than the plain one.
  if (store.get('web_api_token') === null) {
    // Kept in plain storage until the secret store has it, so a failure loses nothing.
    if (!(await store.set('web_api_token', plain))) {
      logger.warn('Could not move the stored sign-in token into the secret store');
      return;
    }
  }
  safeRemove(storage, LEGACY_TOKEN_KEY);
}

function safeRemove(storage: LegacyStorage, key: string): void {
  try {
    storage.removeItem(key);
  } catch {
    // Nothing more can be done about storage that refuses a removal.
  }
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

let chosenBackend: SecretBackend | null = null;

// Chosen at first use, when the bridge object (injected before any script runs) is known.
function pageBackend(): SecretBackend {
  chosenBackend ??= isNative() ? nativeSecretBackend : createMemorySecretBackend();
  return chosenBackend;
}

// The page's one secret store: native when the page runs in the launcher, memory otherwise.
export const secretStore: SecretStore = createSecretStore({
  get: (name) => pageBackend().get(name),
  set: (name, value) => pageBackend().set(name, value),
  delete: (name) => pageBackend().delete(name),
});
