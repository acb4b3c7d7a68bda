import { describe, expect, it } from 'vitest';
import { harness } from '../../test/api_fakes';
import type { CurrentUser } from '../api/types';
import { MemoryStorage } from '../../test/api_fakes';
import { CURRENT_USER_KEY, signedInKey, storedUserId, userKey } from './user_keys';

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
    ['chat messages', async (h: ReturnType<typeof harness>) => void (await h.client.sendChatMessage('ch1', 'vantrel', 'secret plan')), async (h: ReturnType<typeof harness>) => (await h.client.getChatMessages('ch1')).map((m) => m.content)],
    [
      'tasks',
      async (h: ReturnType<typeof harness>) => void (await h.client.createDeveloperTask({ appId: 'vantrel', title: 'secret task' } as never)),
      async (h: ReturnType<typeof harness>) => (await h.client.getDeveloperTasks('vantrel')).map((t) => t.title),
    ],
    [
      'the title list',
      async (h: ReturnType<typeof harness>) => void (await h.client.saveApp({ id: 'secret-title', name: 'Secret' } as never)),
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
