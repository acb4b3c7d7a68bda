import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../testing/api_fakes';
import { createMemoryBackend, type MemoryBackend } from '../testing/memory_store';
import { isDurableKey, isLargeKey } from './durable_keys';
import { createDurableStore, type DurableStore, type StoreBackend } from './durable_store';
import { routedStorage } from './page_storage';

const quiet = { warn: () => undefined };
const USER = 'tovren_launcher_user';
const APPS = 'tovren_launcher_local_apps@u-pat';
const CHAT = 'tovren_launcher_chat_general@u-pat';

// The page after a start: a store over the backend, with its ordinary part read.
async function started(backend: StoreBackend, legacy?: MemoryStorage): Promise<DurableStore> {
  const store = createDurableStore(backend, { isLarge: isLargeKey, legacy, owns: isDurableKey, logger: quiet });
  await store.load();
  return store;
}

function told(store: DurableStore): [string, string | null][] {
  const heard: [string, string | null][] = [];
  store.onChange((key, failure) => heard.push([key, failure]));
  return heard;
}

describe('the page store', () => {
  it.each<[string, string | null, boolean]>([
    ['a store that keeps its writes', null, true],
    ['a full store', 'The quota has been exceeded.', false],
  ])('%s: the data survives a restart, or the write says why not', async (_name, refuse, survives) => {
    const backend = createMemoryBackend(isLargeKey);
    backend.refuse = refuse;
    const store = await started(backend);
    const heard = told(store);
    store.setItem(USER, '{"id":"u-pat"}');
    store.setItem(CHAT, '[{"id":"m1"}]');
    store.setItem(APPS, '[{"id":"vantrel"}]');
    const expected = refuse === null ? null : `QuotaExceededError: ${refuse}`;
    expect(await Promise.all([USER, CHAT, APPS].map((key) => store.whenKept(key)))).toEqual([expected, expected, expected]);
    expect(heard).toEqual([USER, CHAT, APPS].map((key) => [key, expected]));
    // This page goes on with what it has.
    expect(store.getItem(CHAT)).toBe('[{"id":"m1"}]');

    const next = await started(backend);
    await next.whenLargeLoaded();
    expect([next.getItem(USER), next.getItem(CHAT), next.getItem(APPS)]).toEqual(survives ? ['{"id":"u-pat"}', '[{"id":"m1"}]', '[{"id":"vantrel"}]'] : [null, null, null]);
  });

  it('changes of one task go out as one write, in order, the last one winning', async () => {
    const backend = createMemoryBackend(isLargeKey);
    const store = await started(backend);
    store.setItem(CHAT, 'a');
    store.setItem(CHAT, 'b');
    store.setItem(USER, 'u');
    await store.whenKept(USER);
    store.removeItem(USER);
    store.setItem(CHAT, 'c');
    await store.whenKept(CHAT);
    expect(backend.writes).toBe(2);
    expect([...backend.entries]).toEqual([[CHAT, 'c']]);
  });

  it('a failure is taken back once the same data is kept again', async () => {
    const backend = createMemoryBackend(isLargeKey);
    const store = await started(backend);
    const heard = told(store);
    backend.refuse = 'disk full';
    store.setItem(CHAT, 'a');
    await store.whenKept(CHAT);
    backend.refuse = null;
    // The same text again is written again.
    store.setItem(CHAT, 'a');
    expect(await store.whenKept(CHAT)).toBeNull();
    expect(backend.entries.get(CHAT)).toBe('a');
    expect(heard).toEqual([
      [CHAT, 'QuotaExceededError: disk full'],
      [CHAT, null],
    ]);
  });

  it('reads the large entries after the ordinary ones, and a change made meanwhile is newer', async () => {
    const backend = createMemoryBackend(isLargeKey);
    backend.entries.set(APPS, 'stored copy');
    backend.entries.set(USER, 'stored user');
    let release: () => void = () => undefined;
    const held: StoreBackend = {
      read: async (large) => {
        if (large) await new Promise<void>((resolve) => (release = resolve));
        return backend.read(large);
      },
      write: (changes) => backend.write(changes),
    };
    const store = await started(held);
    expect([store.getItem(USER), store.getItem(APPS)]).toEqual(['stored user', null]);
    store.setItem(APPS, 'fresh copy');
    release();
    await store.whenLargeLoaded();
    expect(store.getItem(APPS)).toBe('fresh copy');
    await store.whenKept(APPS);
    expect(backend.entries.get(APPS)).toBe('fresh copy');
  });

  it('a store that never answers holds the page up only briefly, its entries of earlier builds still read', async () => {
    const legacy = new MemoryStorage();
    legacy.setItem(USER, 'kept before');
    const silent: StoreBackend = { read: () => new Promise(() => undefined), write: () => new Promise(() => undefined) };
    const store = createDurableStore(silent, { isLarge: isLargeKey, legacy, owns: isDurableKey, logger: quiet, readDeadlineMs: 10 });
    await store.load();
    expect(store.getItem(USER)).toBe('kept before');
    expect(legacy.getItem(USER)).toBe('kept before');
  });

  it('an unreadable store counts as empty and its writes still say what happened', async () => {
    const backend = createMemoryBackend(isLargeKey);
    const broken: StoreBackend = { read: () => Promise.reject(new Error('The page store could not be opened')), write: () => Promise.reject(new Error('The page store could not be opened')) };
    const store = await started(broken);
    await store.whenLargeLoaded();
    expect(store.isLoaded()).toBe(true);
    store.setItem(USER, 'u');
    expect(await store.whenKept(USER)).toBe('The page store could not be opened');
    expect(backend.entries.size).toBe(0);
  });
});

describe('entries of earlier builds in local storage', () => {
  function earlier(): MemoryStorage {
    const legacy = new MemoryStorage();
    legacy.setItem(USER, '{"id":"u-pat"}');
    legacy.setItem(APPS, '[{"id":"vantrel"}]');
    legacy.setItem('tovren_launcher_ui_scale', '110');
    return legacy;
  }

  it.each<[string, (backend: MemoryBackend) => void, string[]]>([
    ['move over once kept, and leave local storage', () => undefined, ['tovren_launcher_ui_scale']],
    ['stay where they were, and nothing is said, while the store refuses them', (backend) => (backend.refuse = 'disk full'), [USER, APPS, 'tovren_launcher_ui_scale']],
    [
      'give way to the store\'s own',
      (backend) => {
        backend.entries.set(USER, '{"id":"u-pat","newer":true}');
      },
      ['tovren_launcher_ui_scale'],
    ],
  ])('%s', async (_name, arrange, leftInLegacy) => {
    const backend = createMemoryBackend(isLargeKey);
    arrange(backend);
    const legacy = earlier();
    const store = createDurableStore(backend, { isLarge: isLargeKey, legacy, owns: isDurableKey, logger: quiet });
    const heard = told(store);
    await store.load();
    await store.whenLargeLoaded();
    await Promise.all([store.whenKept(USER), store.whenKept(APPS)]);
    expect(legacy.keys()).toEqual(leftInLegacy);
    expect(heard).toEqual([]);
    // Whatever happened, this page reads them.
    expect(store.getItem(USER)).toBe(backend.entries.get(USER) ?? '{"id":"u-pat"}');
    expect(store.getItem(APPS)).toBe('[{"id":"vantrel"}]');
    expect(store.getItem('tovren_launcher_ui_scale')).toBeNull();
  });
});

describe('the page\'s storage', () => {
  it('keeps the durable data in the store and everything else in local storage', async () => {
    const local = new MemoryStorage();
    const store = await started(createMemoryBackend(isLargeKey));
    const storage = routedStorage(local, store);
    for (const key of [USER, APPS, CHAT, 'tovren_launcher_tasks_vantrel', 'tovren_launcher_local_follows', 'tovren_launcher_local_pitch_votes_u-pat', 'tovren_launcher_ui_scale', 'tovren_launcher_ai_history@u-pat']) {
      storage.setItem(key, 'x');
    }
    expect(local.keys()).toEqual(['tovren_launcher_ui_scale', 'tovren_launcher_ai_history@u-pat']);
    expect(store.keys()).toEqual([USER, APPS, CHAT, 'tovren_launcher_tasks_vantrel', 'tovren_launcher_local_follows', 'tovren_launcher_local_pitch_votes_u-pat']);
    expect(storage.keys?.()).toHaveLength(8);
    storage.removeItem(USER);
    expect(storage.getItem(USER)).toBeNull();
  });
});
