// A page store's backend in memory that a test can make refuse every write, as a full disk
// would; a store made again over the same backend is the page after a restart.
import type { StoreBackend } from '../storage/durable_store';

export interface MemoryBackend extends StoreBackend {
  entries: Map<string, string>;
  // The failure every write meets while set.
  refuse: string | null;
  writes: number;
}

export function createMemoryBackend(isLarge: (key: string) => boolean = () => false): MemoryBackend {
  const backend: MemoryBackend = {
    entries: new Map(),
    refuse: null,
    writes: 0,
    async read(large) {
      return [...backend.entries].filter(([key]) => isLarge(key) === large);
    },
    async write(changes) {
      backend.writes++;
      if (backend.refuse !== null) throw new DOMException(backend.refuse, 'QuotaExceededError');
      for (const [key, value] of changes) {
        if (value === null) backend.entries.delete(key);
        else backend.entries.set(key, value);
      }
    },
  };
  return backend;
}
