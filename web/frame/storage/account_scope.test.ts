import { describe, expect, it, vi } from 'vitest';
import type { ApiClient } from '../api/client';
import type { CurrentUser } from '../api/types';
import { harness, MemoryStorage, type Reply } from '../testing/api_fakes';
import { accountScope } from './account_scope';
import { ACCOUNT_KEY_PREFIXES, ACCOUNT_KEYS, CURRENT_USER_KEY } from './user_keys';

const PAT = { id: 'u-pat', displayName: 'Pat' } as CurrentUser;
const SAM = { id: 'u-sam', displayName: 'Sam' } as CurrentUser;

describe('accountScope', () => {
  it('keeps writing under the account it was taken for after a sign-out, and says it is no longer current', () => {
    const storage = new MemoryStorage();
    storage.setItem(CURRENT_USER_KEY, JSON.stringify({ id: 'u@1' }));
    const scope = accountScope(storage);
    expect([scope.userId, scope.key('base'), scope.isCurrent()]).toEqual(['u@1', 'base@u%401', true]);
    storage.removeItem(CURRENT_USER_KEY);
    scope.write('base', 'kept');
    expect(scope.isCurrent()).toBe(false);
    expect(storage.getItem('base@u%401')).toBe('kept');
    expect(storage.getItem('base')).toBeNull();
    expect([scope.read('base'), scope.readJson('missing')]).toEqual(['kept', undefined]);
    scope.remove('base');
    expect(storage.getItem('base@u%401')).toBeNull();
  });

  it('is the signed-out copy when taken with nobody signed in, or for a named account', () => {
    const storage = new MemoryStorage();
    expect(accountScope(storage).key('base')).toBe('base');
    expect(accountScope(storage, 'u-sam').key('base')).toBe('base@u-sam');
    storage.failWrites = true;
    expect(() => accountScope(storage).write('base', 'x')).toThrow('QuotaExceededError');
  });
});

const isAccountKey = (key: string) => ACCOUNT_KEYS.some((base) => key === base || key.startsWith(`${base}@`)) || ACCOUNT_KEY_PREFIXES.some((prefix) => key.startsWith(prefix));

// Each operation's reply is held until Pat has signed out or Sam has signed in; whatever it then
// keeps on this machine is Pat's and lies under Pat's keys only.
const OPERATIONS: [string, (client: ApiClient) => Promise<unknown>, Reply][] = [
  ['tasks fetched', (c) => c.getDeveloperTasks('vantrel'), { body: { tasks: [{ id: 't1', appId: 'vantrel', title: 'Pat secret' }] } }],
  ['a task created', (c) => c.createDeveloperTask({ appId: 'vantrel', title: 'Pat secret' } as never), { body: { task: { id: 't2', appId: 'vantrel', title: 'Pat secret' } } }],
  ['a task created offline', (c) => c.createDeveloperTask({ appId: 'vantrel', title: 'Pat secret' } as never), { throws: new TypeError('Failed to fetch') }],
  ['a task moved', (c) => c.updateDeveloperTask('t1', 'vantrel', { status: 'done' }), { body: { task: { id: 't1', appId: 'vantrel', title: 'Pat secret', status: 'done' } } }],
  ['a task deleted', (c) => c.deleteDeveloperTask('t1', 'vantrel'), { body: {} }],
  ['a chat message sent', (c) => c.sendChatMessage('ch1', 'vantrel', 'Pat secret'), { body: { message: { id: 'm1', channelId: 'ch1', userId: 'u-pat', content: 'Pat secret' } } }],
  ['a chat message not sent', (c) => c.sendChatMessage('ch1', 'vantrel', 'Pat secret'), { throws: new TypeError('Failed to fetch') }],
  ['the catalogue fetched', (c) => c.fetchApps(), { body: { apps: [{ id: 'pat-private', name: 'Pat secret', isFollowed: true }] } }],
  ['a title saved', (c) => c.saveApp({ id: 'pat-draft', name: 'Pat secret' } as never), { body: {} }],
  ['a title deleted', (c) => c.deleteApp('vantrel'), { body: {} }],
  ['the follows fetched', (c) => c.getFollowedAppIds(), { body: { followedAppIds: ['pat-private'] } }],
];

describe('what an account keeps, when it signs out or another signs in while a reply is on its way', () => {
  it.each(OPERATIONS.flatMap(([name, run, reply]) => (['signs out', 'is replaced by Sam'] as const).map((change) => [name, change, run, reply] as const)))(
    '%s, and Pat %s',
    async (_name, change, run, reply) => {
      const h = harness();
      await h.signIn();
      h.client.setCurrentUser(PAT);
      let release!: () => void;
      const held = new Promise<void>((resolve) => (release = resolve));
      h.reply(async () => {
        await held;
        return reply;
      });
      const done = run(h.client).catch(() => undefined);
      await vi.waitFor(() => expect(h.calls.length).toBeGreaterThan(0));
      if (change === 'signs out') h.client.clearAuthToken();
      else h.client.setCurrentUser(SAM);
      release();
      await done;

      const kept = [...h.storage.values.keys()].filter(isAccountKey);
      expect(kept.length).toBeGreaterThan(0);
      expect(kept.filter((key) => !key.endsWith('@u-pat'))).toEqual([]);
    },
  );
});
