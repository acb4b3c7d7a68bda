import { describe, expect, it } from 'vitest';
import { harness, type Reply } from '../testing/api_fakes';
import type { ApiClient } from './client';

type Call = (client: ApiClient) => Promise<unknown>;

const HTML = '<html>bad gateway</html>';

const NO_CONNECTION = 'The web service cannot be reached. Check the connection and try again.';
const UNREADABLE = "The web service's reply could not be read (it is not JSON).";

// [operation, call, reply, expected rejection]
const REJECTIONS: [string, Call, Reply, string][] = [
  // tolerant: the error field, else the fixed text even when the body is not JSON
  ['login with an error field', (c) => c.login('a', 'b'), { status: 401, body: { error: 'Wrong password' } }, 'Wrong password'],
  ['login with an empty error', (c) => c.login('a', 'b'), { status: 401, body: { error: '' } }, 'Login failed'],
  ['login with an HTML failure', (c) => c.login('a', 'b'), { status: 502, body: HTML }, 'Login failed'],
  ['login with an HTML success', (c) => c.login('a', 'b'), { status: 200, body: HTML }, UNREADABLE],
  ['register', (c) => c.register('a', 'b'), { status: 409, body: HTML }, 'Registration failed'],
  ['createUser', (c) => c.createUser({ email: '', displayName: '', password: '', globalRole: '' }), { status: 500, body: { error: 7 } }, 'Failed to create user'],
  ['fetchUsers (body not read)', (c) => c.fetchUsers(), { status: 403, body: { error: 'no' } }, 'Failed to load users (status 403)'],
  ['getR2StorageSummary (body not read)', (c) => c.getR2StorageSummary(), { status: 500, body: { error: 'no' } }, 'Failed to load storage summary'],
  ['publishLauncherRelease', (c) => c.publishLauncherRelease(new FormData()), { status: 400, body: { error: 'Version exists' } }, 'Version exists'],
  ['deletePackagedBuild', (c) => c.deletePackagedBuild('a', 'b'), { status: 404, body: HTML }, 'Failed to delete build archive'],
  // body-first: a failure body that is not JSON (an error page) gives the fixed text too
  ['sendFriendRequest with an HTML failure', (c) => c.sendFriendRequest({ email: 'x' }), { status: 500, body: HTML }, 'Failed to send friend request'],
  ['sendFriendRequest with an error field', (c) => c.sendFriendRequest({ email: 'x' }), { status: 404, body: { error: 'No such user' } }, 'No such user'],
  ['claimMatchBounty', (c) => c.claimMatchBounty('b'), { status: 409, body: {} }, 'Failed to claim match bounty'],
  ['addAppAccess', (c) => c.addAppAccess('a', 'e', 'developer'), { status: 400, body: HTML }, 'Failed to grant access'],
  ['addAppAccess with an HTML success', (c) => c.addAppAccess('a', 'e', 'developer'), { status: 200, body: HTML }, UNREADABLE],
  // failure-strict: the same on failure
  ['respondToFriendRequest with an HTML failure', (c) => c.respondToFriendRequest('f', 'accept'), { status: 500, body: HTML }, 'Failed to respond to friend request'],
  ['removeFriend with JSON', (c) => c.removeFriend('f'), { status: 403, body: {} }, 'Failed to remove friend'],
  // network failures reject the operations that are neither quiet nor local, in the page's words
  ['changePassword unreachable', (c) => c.changePassword('a', 'b'), { throws: new TypeError('Failed to fetch') }, NO_CONNECTION],
];

const RESOLUTIONS: [string, Call, Reply, unknown][] = [
  ['failure-strict ignores a success body', (c) => c.respondToFriendRequest('f', 'accept'), { status: 200, body: HTML }, undefined],
  ['tolerant without a result ignores a success body', (c) => c.updateUser('u', {}), { status: 200, body: '' }, undefined],
  ['quiet on a failure reply', (c) => c.getFriends(), { status: 401, body: { error: 'expired' } }, { friends: [], incoming: [], outgoing: [] }],
  ['quiet on a network failure', (c) => c.getActiveMatchBeacons(), { throws: new TypeError('Failed to fetch') }, []],
  ['quiet when unreadable', (c) => c.getPolls('a'), { status: 200, body: HTML }, []],
  ['release check on a 404', (c) => c.getLatestLauncherRelease(), { status: 404, body: HTML }, null],
  ['release check without a release', (c) => c.getLatestLauncherRelease(), { status: 200, body: {} }, null],
  ['voice heartbeat on a failure reply', (c) => c.voiceHeartbeat('c', { isMuted: true, isDeafened: false, isSpeaking: false }), { status: 500 }, []],
  ['a missing list field', (c) => c.getChatMembers('a'), { status: 200, body: { other: 1 } }, []],
  ['follow refused', (c) => c.followApp('a'), { status: 403, body: {} }, false],
  ['follow unreachable', (c) => c.followApp('a'), { throws: new TypeError('Failed to fetch') }, true],
];

describe('failure styles', () => {
  it.each(REJECTIONS)('%s', async (_name, call, reply, expected) => {
    const h = harness();
    await h.signIn();
    h.reply(() => reply);
    await expect(call(h.client)).rejects.toHaveProperty('message', expected);
  });

  it.each(RESOLUTIONS)('%s', async (_name, call, reply, expected) => {
    const h = harness();
    await h.signIn();
    h.reply(() => reply);
    expect(await call(h.client)).toEqual(expected);
  });

  // Signing out is the session end's (it listens for the refusal); the client alone keeps both.
  it('a 401 by itself leaves the account signed in', async () => {
    const h = harness();
    await h.signIn('tok-1');
    h.storage.setItem('tovren_launcher_user', JSON.stringify({ id: 'u1' }));
    h.reply(() => ({ status: 401, body: { error: 'expired' } }));
    await h.client.getFriends();
    expect(await h.client.getMe()).toBeNull();
    expect(h.client.getAuthToken()).toBe('tok-1');
    expect(h.client.getCurrentUser()).toMatchObject({ id: 'u1' });
  });

  it('quiet operations log their own text with the network failure', async () => {
    const h = harness();
    await h.signIn();
    const failure = new TypeError('Failed to fetch');
    h.reply(() => ({ throws: failure }));
    await h.client.getFriends();
    await h.client.getDMMessages('g');
    await h.client.sendHeartbeat(null);
    const unreachable = expect.objectContaining({ kind: 'unreachable', reason: 'network', cause: failure });
    expect(h.warnings).toEqual([
      ['Failed to fetch friends from backend:', unreachable],
      ['Failed to fetch DM messages:', unreachable],
    ]);
  });

  it('voiceHeartbeat lets a network failure reject', async () => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ throws: new TypeError('Failed to fetch') }));
    await expect(h.client.voiceHeartbeat('c', { isMuted: false, isDeafened: false, isSpeaking: false })).rejects.toThrow(NO_CONNECTION);
  });
});

describe('an unreachable web API', () => {
  // Engines word a failed connection differently; any TypeError from fetch itself counts.
  const UNREACHABLE = [new TypeError('Failed to fetch'), new TypeError('Load failed'), new TypeError('NetworkError when attempting to fetch resource.')];

  it.each(UNREACHABLE)('saveApp keeps the title on this machine only, and says so, on "%s"', async (failure) => {
    const h = harness();
    h.reply(() => ({ throws: failure }));
    await expect(h.client.saveApp({ id: 'new-title', name: 'New' } as never)).rejects.toMatchObject({
      name: 'SavedLocallyFailure',
      message: 'Saved on this machine only: the web service cannot be reached. Save again once the web service can be reached.',
    });
    const stored = JSON.parse(h.storage.getItem('tovren_launcher_local_apps') as string) as { id: string }[];
    expect(stored.map((a) => a.id)).toContain('new-title');
  });

  it.each(UNREACHABLE)('createDeveloperTask creates locally on "%s"', async (failure) => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ throws: failure }));
    expect((await h.client.createDeveloperTask({ appId: 'vantrel', title: 't' })).taskKey).toBe('VANT-1');
  });

  it('a failure that is not a connection failure still rejects', async () => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ throws: new Error('Refused by policy') }));
    await expect(h.client.saveApp({ id: 'x' } as never)).rejects.toThrow('Refused by policy');
    await expect(h.client.createDeveloperTask({ appId: 'vantrel', title: 't' })).rejects.toThrow('Refused by policy');
    expect(h.storage.getItem('tovren_launcher_tasks_vantrel')).toBeNull();
  });

  it('a TypeError from reading a reply is not taken for a connection failure', async () => {
    const h = harness();
    await h.signIn();
    // The web API answers, but the page's own reading fails: the body was used up.
    h.reply(() => ({ status: 201, body: 'not json' }));
    await expect(h.client.createDeveloperTask({ appId: 'vantrel', title: 't' })).rejects.toThrow();
    expect(h.storage.getItem('tovren_launcher_tasks_vantrel')).toBeNull();
  });
});
