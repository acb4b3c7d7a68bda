import { describe, expect, it } from 'vitest';
import { harness } from '../testing/api_fakes';
import type { CurrentUser } from '../api/types';
import { MemoryStorage } from '../testing/api_fakes';
import { CHAT_KEY_PREFIX } from '../api/chat';
import { TASKS_KEY_PREFIX } from '../api/tasks';
import { LOCAL_APPS_KEY, LOCAL_FOLLOWS_KEY } from '../catalog/local_lists';
import { isDurableKey, isLargeKey } from './durable_keys';
import { createDurableStore } from './durable_store';
import { routedStorage } from './page_storage';
import { createMemoryBackend } from '../testing/memory_store';
import { ACCOUNT_KEY_PREFIXES, ACCOUNT_KEYS, adoptSharedCopies, CURRENT_USER_KEY, SHARED_COPIES_ADOPTED_KEY, signedInKey, storedUserId, userKey } from './user_keys';

describe('the key of an account\'s own data', () => {
  it.each([
    ['signed out', null, 'base'],
    ['an account', 'u1', 'base@u1'],
    ['an id that would reach into another key', 'u1@x/y', 'base@u1%40x%2Fy'],
  ])('%s', (_name, id, expected) => expect(userKey('base', id)).toBe(expected));

  it.each([
    ['nothing stored', null, null],
    ['an account', JSON.stringify({ id: 'u1' }), 'u1'],
    ['an account without an id', JSON.stringify({ displayName: 'x' }), null],
    ['a list', '[1]', null],
    ['broken JSON', '{', null],
  ])('the stored account with %s', (_name, stored, expected) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem(CURRENT_USER_KEY, stored);
    expect(storedUserId(storage)).toBe(expected);
    expect(signedInKey(storage, 'base')).toBe(expected === null ? 'base' : `base@${expected}`);
  });
});

// What one account kept on this machine (offline chat copies, task copies, follows, the title
// list) is never served to another, nor to nobody; it is there again when it signs in again.
describe('kept data after another account signs in', () => {
  const PAT = { id: 'u-pat', displayName: 'Pat' } as CurrentUser;
  const SAM = { id: 'u-sam', displayName: 'Sam' } as CurrentUser;

  it.each([
    // Kept as not sent, which the send's failure says.
    ['chat messages', async (h: ReturnType<typeof harness>) => void (await h.client.sendChatMessage('ch1', 'vantrel', 'secret plan').catch(() => undefined)), async (h: ReturnType<typeof harness>) => (await h.client.getChatMessages('ch1')).map((m) => m.content)],
    [
      'tasks',
      async (h: ReturnType<typeof harness>) => void (await h.client.createDeveloperTask({ appId: 'vantrel', title: 'secret task' } as never)),
      async (h: ReturnType<typeof harness>) => (await h.client.getDeveloperTasks('vantrel')).map((t) => t.title),
    ],
    [
      'the title list',
      // Kept on this machine only, which the save's failure says.
      async (h: ReturnType<typeof harness>) => void (await h.client.saveApp({ id: 'secret-title', name: 'Secret' } as never).catch(() => undefined)),
      async (h: ReturnType<typeof harness>) => (await h.client.fetchApps()).map((a) => a.id).filter((id) => id === 'secret-title'),
    ],
    ['follows', async (h: ReturnType<typeof harness>) => void (await h.client.followApp('vantrel')), async (h: ReturnType<typeof harness>) => h.client.getFollowedAppIds()],
  ])('%s', async (_name, keep, read) => {
    const h = harness();
    // The web API cannot be reached: everything goes to and comes from the local copies.
    h.reply(() => ({ throws: new TypeError('Failed to fetch') }));
    h.client.setCurrentUser(PAT);
    await keep(h);
    const pats = await read(h);
    expect(pats).toHaveLength(1);

    h.client.setCurrentUser(SAM);
    expect(await read(h)).toEqual([]);
    h.client.clearAuthToken();
    expect(await read(h)).toEqual([]);
    h.client.setCurrentUser(PAT);
    expect(await read(h)).toEqual(pats);
  });
});

// Copies kept by an earlier build, one for every account, become the account's that is signed in
// when this build first starts: its offline tasks and its catalogue stay reachable.
describe('copies kept before accounts had keys of their own', () => {
  it('names every per-account key the client keeps', () => {
    expect(ACCOUNT_KEYS).toEqual(expect.arrayContaining([LOCAL_APPS_KEY, LOCAL_FOLLOWS_KEY]));
    expect(ACCOUNT_KEY_PREFIXES).toEqual(expect.arrayContaining([CHAT_KEY_PREFIX, TASKS_KEY_PREFIX]));
  });

  const SHARED: [string, string][] = [
    [LOCAL_APPS_KEY, '[{"id":"own-title"}]'],
    [LOCAL_FOLLOWS_KEY, '["own-title"]'],
    ['tovren_launcher_ai_history', '[]'],
    [TASKS_KEY_PREFIX + 'vantrel', '[{"id":"local-1"}]'],
    [CHAT_KEY_PREFIX + 'ch1', '[]'],
  ];

  function stored(user: string | null, extra: [string, string][] = []) {
    const storage = new MemoryStorage();
    if (user) storage.setItem(CURRENT_USER_KEY, JSON.stringify({ id: user }));
    for (const [key, value] of [...SHARED, ...extra]) storage.setItem(key, value);
    return storage;
  }

  it('moves them to the signed-in account once, and leaves other keys alone', () => {
    const storage = stored('u-pat', [['tovren_launcher_api_url', 'http://x'], [userKey(CHAT_KEY_PREFIX + 'ch2', 'u-sam'), '[]']]);
    adoptSharedCopies(storage);
    for (const [key, value] of SHARED) {
      expect(storage.getItem(userKey(key, 'u-pat'))).toBe(value);
      expect(storage.getItem(key)).toBeNull();
    }
    expect(storage.getItem('tovren_launcher_api_url')).toBe('http://x');
    expect(storage.getItem(userKey(CHAT_KEY_PREFIX + 'ch2', 'u-sam'))).toBe('[]');

    // A later start with nobody signed in keeps its signed-out copies.
    storage.setItem(LOCAL_APPS_KEY, '[{"id":"signed-out"}]');
    adoptSharedCopies(storage);
    expect(storage.getItem(LOCAL_APPS_KEY)).toBe('[{"id":"signed-out"}]');
  });

  it('keeps an account copy that already exists and the shared one beside it', () => {
    const storage = stored('u-pat', [[userKey(LOCAL_APPS_KEY, 'u-pat'), '[{"id":"newer"}]']]);
    adoptSharedCopies(storage);
    expect(storage.getItem(userKey(LOCAL_APPS_KEY, 'u-pat'))).toBe('[{"id":"newer"}]');
    expect(storage.getItem(LOCAL_APPS_KEY)).toBe(SHARED[0][1]);
  });

  it('with nobody signed in they stay the signed-out copies, and no later account takes them', () => {
    const storage = stored(null);
    adoptSharedCopies(storage);
    storage.setItem(CURRENT_USER_KEY, JSON.stringify({ id: 'u-sam' }));
    adoptSharedCopies(storage);
    for (const [key, value] of SHARED) expect(storage.getItem(key)).toBe(value);
    expect(storage.getItem(SHARED_COPIES_ADOPTED_KEY)).toBe('1');
  });

  it('through the start and the client: an offline task the earlier build kept in local storage is the account\'s own', async () => {
    const earlier = new MemoryStorage();
    earlier.setItem(CURRENT_USER_KEY, JSON.stringify({ id: 'u-pat' }));
    earlier.setItem(TASKS_KEY_PREFIX + 'vantrel', JSON.stringify([{ id: 'local-1', appId: 'vantrel', title: 'Offline task' }]));
    const backend = createMemoryBackend(isLargeKey);
    const store = createDurableStore(backend, { isLarge: isLargeKey, legacy: earlier, owns: isDurableKey });
    const storage = routedStorage(earlier, store);
    await store.load();
    adoptSharedCopies(storage);
    await store.whenKept(userKey(TASKS_KEY_PREFIX + 'vantrel', 'u-pat'));
    expect([...backend.entries.keys()].sort()).toEqual([CURRENT_USER_KEY, SHARED_COPIES_ADOPTED_KEY, userKey(TASKS_KEY_PREFIX + 'vantrel', 'u-pat')].sort());
    expect(earlier.keys()).toEqual([]);
    const h = harness({ store: { storage } });
    h.reply(() => ({ throws: new TypeError('Failed to fetch') }));
    expect((await h.client.getDeveloperTasks('vantrel')).map((task) => task.title)).toEqual(['Offline task']);
  });
});
