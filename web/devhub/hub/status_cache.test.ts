import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { EngineRecord, P4ConnectionStatus } from '../../frame/native/types';
import { godotEngineCache, KVSC_CACHE_KEY, kvscStatusCache, p4CacheKey, p4StatusCache, resetHubCaches, STATUS_CACHE_TTL_MS, unrealEngineCache } from './status_cache';

const status = { isInstalled: true, isReachable: true, isLoggedIn: true, serverVersion: null, message: '' } as P4ConnectionStatus;
const editors = [{ engineType: 'godot', version: '4.3', executablePath: 'g', rootDir: '' }] as EngineRecord[];

beforeEach(() => {
  resetHubCaches();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('status caches', () => {
  it('a Perforce entry serves its key for five minutes; a new hub takes it at any age', () => {
    const key = p4CacheKey('ssl:p4:1666', 'pat');
    p4StatusCache.write(key, status);
    vi.advanceTimersByTime(STATUS_CACHE_TTL_MS - 1);
    expect(p4StatusCache.fresh(key)).toBe(status);
    expect(p4StatusCache.fresh(p4CacheKey('ssl:p4:1666', 'alex'))).toBeNull();
    vi.advanceTimersByTime(1);
    expect(p4StatusCache.fresh(key)).toBeNull();
    expect(p4StatusCache.matching(key)).toBe(status);
    expect(p4StatusCache.matching(p4CacheKey('ssl:other:1666', 'pat'))).toBeNull();
  });

  it('the kvsc status has no key and only the age test', () => {
    kvscStatusCache.write(KVSC_CACHE_KEY, { isCliInstalled: true, isGuiInstalled: false, cliPath: null, cliVersion: null, guiPath: null });
    vi.advanceTimersByTime(STATUS_CACHE_TTL_MS - 1);
    expect(kvscStatusCache.fresh(KVSC_CACHE_KEY)?.isCliInstalled).toBe(true);
    vi.advanceTimersByTime(1);
    expect(kvscStatusCache.fresh(KVSC_CACHE_KEY)).toBeNull();
  });

  it('engine lists never age; an empty list is no hit; Godot lists are keyed by the configured path', () => {
    unrealEngineCache.write([]);
    expect(unrealEngineCache.hit()).toBeNull();
    godotEngineCache.write(editors, 'C:/godot.exe');
    vi.advanceTimersByTime(STATUS_CACHE_TTL_MS * 10);
    expect(godotEngineCache.hit('C:/godot.exe')).toBe(editors);
    expect(godotEngineCache.hit('')).toBeNull();
  });
});
