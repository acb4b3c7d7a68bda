// Slow native answers kept for the whole page, shared by every developer hub, so that moving
// between titles and views does not start the outside programs again. Replaced by newer
// answers, and emptied when an account's session ends; a failed call never writes.
import type {
  EngineRecord,
  KvscStatus,
  LauncherSettings,
  P4ConnectionStatus,
  P4Workspace,
} from '../../frame/native/types';

export const STATUS_CACHE_TTL_MS = 300_000;

interface Entry<T> {
  key: string;
  value: T;
  at: number;
}

function timedCache<T>() {
  let entry: Entry<T> | null = null;
  return {
    // Same key and younger than the lifetime.
    fresh(key: string, now = Date.now()): T | null {
      return entry && entry.key === key && now - entry.at < STATUS_CACHE_TTL_MS ? entry.value : null;
    },
    // Same key, whatever its age: what a new hub starts with.
    matching(key: string): T | null {
      return entry && entry.key === key ? entry.value : null;
    },
    write(key: string, value: T, now = Date.now()): void {
      entry = { key, value, at: now };
    },
    reset(): void {
      entry = null;
    },
  };
}

function engineCache() {
  let entry: { key: string; list: EngineRecord[] } | null = null;
  return {
    // Same key and a non-empty list; engine lists have no age limit.
    hit(key = ''): EngineRecord[] | null {
      return entry && entry.key === key && entry.list.length > 0 ? entry.list : null;
    },
    matching(key = ''): EngineRecord[] | null {
      return entry && entry.key === key ? entry.list : null;
    },
    write(list: EngineRecord[], key = ''): void {
      entry = { key, list };
    },
    reset(): void {
      entry = null;
    },
  };
}

export const p4StatusCache = timedCache<P4ConnectionStatus>();
export const p4WorkspaceCache = timedCache<P4Workspace[]>();
export const kvscStatusCache = timedCache<KvscStatus>();
export const unrealEngineCache = engineCache();
export const godotEngineCache = engineCache();

// The kvsc status cache has no key: the configured paths are not compared.
export const KVSC_CACHE_KEY = '';

export function p4CacheKey(port: string | null | undefined, user: string | null | undefined): string {
  return `${port ?? ''}::${user ?? ''}`;
}

export function godotCacheKey(settings: Pick<LauncherSettings, 'godotExecutablePath'>): string {
  return settings.godotExecutablePath ?? '';
}

// Tests start every case from an empty page; an account's session end leaves nothing for the next.
export function resetHubCaches(): void {
  for (const cache of [p4StatusCache, p4WorkspaceCache, kvscStatusCache, unrealEngineCache, godotEngineCache]) cache.reset();
}
