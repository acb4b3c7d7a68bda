import { describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '../testing/api_fakes';
import { BUILTIN_CATALOG } from './builtin_catalog';
import { applyCatalogImages, isStockImageUrl } from './catalog_images';
import { createLocalLists, DEFERRED_FROM, dropLegacyEntry, whenIdle } from './local_lists';
import type { CatalogApp } from './types';

const vantrel = (extra: Partial<CatalogApp>) => ({ ...BUILTIN_CATALOG[4], ...extra }) as CatalogApp;

describe('built-in catalogue', () => {
  it('holds the five titles in order with their access and packaged sides', () => {
    expect(BUILTIN_CATALOG.map((a) => [a.id, a.defaultAccess, a.packagedConfig?.enabled, Object.keys(a.packagedConfig?.channels ?? {})])).toEqual([
      ['ombertide', 'invite_only', true, ['release', 'playtest']],
      ['sodrick', 'public', true, ['release']],
      ['mirelay', 'invite_only', false, []],
      ['peskwin', 'invite_only', false, []],
      ['vantrel', 'invite_only', true, ['playtest']],
    ]);
    expect(BUILTIN_CATALOG.every((a) => a.userAccessLevel === 'developer' && a.screenshots === undefined)).toBe(true);
    expect(BUILTIN_CATALOG[4].packagedConfig?.channels.playtest.downloadUrl).toBe(
      `${__TOVREN_API_BASE_URL__}/builds/vantrel/playtest/Vantrel_v0.0.62_Windows_x64.zip`,
    );
  });
});

describe('applyCatalogImages', () => {
  it.each([
    ['a blank icon', { iconUrl: '  ' }, 'iconUrl', '/images/vantrel-icon.jpg'],
    ['a missing banner', { bannerUrl: undefined }, 'bannerUrl', '/images/vantrel-banner.jpg'],
    ['a stock-photo banner', { bannerUrl: `https://cdn.${__TOVREN_STOCK_IMAGE_HOST__}/p.jpg` }, 'bannerUrl', '/images/vantrel-banner.jpg'],
    ['an own icon', { iconUrl: 'https://cdn.test/v.png' }, 'iconUrl', 'https://cdn.test/v.png'],
    ['one own screenshot', { screenshots: ['/s.jpg'] }, 'screenshots', ['/s.jpg']],
    ['no own screenshots', { screenshots: [] }, 'screenshots', ['/images/vantrel-shot1.jpg', '/images/vantrel-shot2.jpg']],
  ])('%s', (_name, extra, field, expected) => {
    expect(applyCatalogImages(vantrel(extra as Partial<CatalogApp>))[field]).toEqual(expected);
  });

  it('returns a title outside the five as the same object', () => {
    const other = { id: 'other', iconUrl: '' } as CatalogApp;
    expect(applyCatalogImages(other)).toBe(other);
  });

  it('recognises the stock-photo host and its subdomains only', () => {
    expect([isStockImageUrl('https://stock.test/x', 'stock.test'), isStockImageUrl('https://a.stock.test/x', 'stock.test'), isStockImageUrl('https://notstock.test/x', 'stock.test'), isStockImageUrl('/images/x', 'stock.test')]).toEqual([true, true, false, false]);
  });
});

describe('local lists', () => {
  const logs: unknown[][] = [];
  const logger = { log: () => undefined, warn: () => undefined, error: (...a: unknown[]) => void logs.push(a) };

  it.each([
    ['nothing stored', null, BUILTIN_CATALOG.map((a) => a.id)],
    ['an empty list', '[]', BUILTIN_CATALOG.map((a) => a.id)],
    ['not a list', '{"id":"x"}', BUILTIN_CATALOG.map((a) => a.id)],
    ['unreadable', '[{', BUILTIN_CATALOG.map((a) => a.id)],
    ['a stored list', '[{"id":"x"}]', ['x']],
  ])('titles from %s', (_name, stored, ids) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem('tovren_launcher_local_apps', stored);
    expect(createLocalLists(storage, logger).loadLocalApps().map((a) => a.id)).toEqual(ids);
  });

  it('shares the built-in entries rather than copying them', () => {
    expect(createLocalLists(new MemoryStorage(), logger).loadLocalApps()[0]).toBe(BUILTIN_CATALOG[0]);
  });

  it.each([
    [null, []],
    ['{"vantrel":true}', []],
    ['["vantrel","sodrick"]', ['vantrel', 'sodrick']],
    ['nope', []],
  ])('follows from %j', (stored, ids) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem('tovren_launcher_local_follows', stored);
    expect(createLocalLists(storage, logger).loadLocalFollows()).toEqual(ids);
  });

  it('logs a list it cannot store', () => {
    const storage = new MemoryStorage();
    storage.failWrites = true;
    logs.length = 0;
    createLocalLists(storage, logger).saveLocalApps([]);
    createLocalLists(storage, logger).saveLocalFollows([]);
    expect(logs.map((l) => l[0])).toEqual(['Error storing apps:', 'Error storing follows:']);
  });

  it('writes a long list later, reads it meanwhile, and does not write an equal copy again', () => {
    const storage = new MemoryStorage();
    const writes: (() => void)[] = [];
    const lists = createLocalLists(storage, logger, (write) => writes.push(write));
    const long = Array.from({ length: DEFERRED_FROM }, (_, i) => ({ id: `t${i}` }) as CatalogApp);
    lists.saveLocalApps(long);
    lists.saveLocalApps([...long].reverse());
    expect(storage.getItem('tovren_launcher_local_apps')).toBeNull();
    expect(lists.loadLocalApps()[0].id).toBe(`t${DEFERRED_FROM - 1}`);
    // One write for both saves, of the latest list.
    expect(writes).toHaveLength(1);
    writes[0]();
    expect(JSON.parse(storage.getItem('tovren_launcher_local_apps')!)[0].id).toBe(`t${DEFERRED_FROM - 1}`);

    let stored = 0;
    const setItem = storage.setItem.bind(storage);
    storage.setItem = (key, value) => {
      stored += 1;
      setItem(key, value);
    };
    lists.saveLocalApps([...long].reverse());
    writes[1]();
    expect(stored).toBe(0);
  });

  it('writes later only once the page has been idle after a moment, or at once when it goes away', () => {
    vi.useFakeTimers();
    const idle: (() => void)[] = [];
    vi.stubGlobal('requestIdleCallback', (callback: () => void) => idle.push(callback));
    try {
      const written: string[] = [];
      whenIdle(() => written.push('first'));
      // Idle time right after the save (the first frame waiting for its pictures) writes nothing.
      expect(idle).toHaveLength(0);
      vi.advanceTimersByTime(1_000);
      expect(written).toEqual([]);
      idle.splice(0).forEach((callback) => callback());
      expect(written).toEqual(['first']);

      whenIdle(() => written.push('second'));
      window.dispatchEvent(new Event('pagehide'));
      expect(written).toEqual(['first', 'second']);
      vi.advanceTimersByTime(1_000);
      idle.splice(0).forEach((callback) => callback());
      expect(written).toEqual(['first', 'second']);
    } finally {
      vi.unstubAllGlobals();
      vi.useRealTimers();
    }
  });

  it('a short list is written at once and replaces a long one still on its way', () => {
    const storage = new MemoryStorage();
    const writes: (() => void)[] = [];
    const lists = createLocalLists(storage, logger, (write) => writes.push(write));
    lists.saveLocalApps(Array.from({ length: DEFERRED_FROM }, (_, i) => ({ id: `t${i}` }) as CatalogApp));
    lists.saveLocalApps([{ id: 'short' } as CatalogApp]);
    expect(JSON.parse(storage.getItem('tovren_launcher_local_apps')!)).toEqual([{ id: 'short' }]);
    writes[0]();
    expect(lists.loadLocalApps().map((app) => app.id)).toEqual(['short']);
  });

  it('drops the legacy entry only beside its successor', () => {
    const ids = (list: string[]) => dropLegacyEntry(list.map((id) => ({ id }) as CatalogApp)).map((a) => a.id);
    expect([ids(['quellmoor', 'ombertide', 'quellmoor']), ids(['quellmoor'])]).toEqual([['ombertide'], ['quellmoor']]);
  });
});
