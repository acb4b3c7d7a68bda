import { describe, expect, it } from 'vitest';
import { BASE, harness, MemoryStorage } from '../testing/api_fakes';
import { getApiBaseUrlFrom, resolveAssetUrlFor } from './base_url';
import type { CurrentUser } from './types';

describe('the base address', () => {
  it.each([
    [null, BASE],
    ['   ', BASE],
    ['  https://eu.example.test/api  ', 'https://eu.example.test/api'],
    ['http://127.0.0.1:8787/api', 'http://127.0.0.1:8787/api'],
    ['http://localhost:3000/api', 'http://localhost:3000/api'],
    ['http://[::1]:3000/api', 'http://[::1]:3000/api'],
    // The token must not travel in the clear to another machine.
    ['http://api.example.test/api', BASE],
    ['http://192.168.1.5/api', BASE],
    ['https://user:pw@example.test/api', BASE],
    ['ftp://example.test/api', BASE],
    ['not a url', BASE],
  ])('override %j gives %s', (override, expected) => {
    const storage = new MemoryStorage();
    if (override !== null) storage.setItem('tovren_launcher_api_url', override);
    expect(getApiBaseUrlFrom(storage, BASE)).toBe(expected);
  });

  it('a storage that cannot be read counts as no override', () => {
    const broken = { getItem: () => { throw new Error('denied'); }, setItem: () => undefined, removeItem: () => undefined };
    expect(getApiBaseUrlFrom(broken, BASE)).toBe(BASE);
  });

  it.each([
    ['https://h.test/api', '/avatars/1.png', 'https://h.test/avatars/1.png'],
    ['https://h.test/api', 'avatars/1.png', 'https://h.test/avatars/1.png'],
    ['https://h.test/v2', '/a.png', 'https://h.test/v2/a.png'],
    ['https://h.test/api', 'data:image/png;base64,AA', 'data:image/png;base64,AA'],
    ['https://h.test/api', ' https://cdn.test/a.png ', 'https://cdn.test/a.png'],
    ['https://h.test/api', 'HTTP://cdn.test/a.png', 'HTTP://cdn.test/a.png'],
    ['https://h.test/api', '', undefined],
    ['https://h.test/api', '   ', undefined],
    ['https://h.test/api', 42, undefined],
    ['https://h.test/api', undefined, undefined],
  ])('resolveAssetUrl(%s, %j) = %s', (base, url, expected) => {
    expect(resolveAssetUrlFor(base, url)).toBe(expected);
  });

  it('every request reads the override anew', async () => {
    const h = harness();
    await h.client.getPolls('a');
    h.storage.setItem('tovren_launcher_api_url', 'https://other.test/api');
    await h.client.getPolls('a');
    expect(h.calls.map((c) => c.url)).toEqual([`${BASE}/polls?appId=a`, 'https://other.test/api/polls?appId=a']);
  });
});

describe('connection test', () => {
  it.each([
    [{ status: 200, body: { timestamp: '2026-10-01T10:00:00Z' } }, true, 'Connected (server time: 2026-10-01T10:00:00Z)'],
    [{ status: 503, body: 'busy' }, false, 'Server returned HTTP 503'],
    [{ throws: new TypeError('Failed to fetch') }, false, 'The web service cannot be reached. Check the connection and try again.'],
    [{ status: 200, body: '<html>portal</html>' }, false, "The web service's reply could not be read (it is not JSON)."],
    [{ throws: {} }, false, 'Connection failed'],
  ])('%j', async (reply, success, message) => {
    const h = harness();
    h.reply(() => reply);
    expect(await h.client.testConnection('https://probe.test/api')).toEqual({ success, message });
    expect(h.calls[0].url).toBe('https://probe.test/api/health');
    expect(h.calls[0].headers).toEqual({});
  });
});

describe('sign-in state', () => {
  const user: CurrentUser = { id: 'u1', email: 'ada@x.test', displayName: 'Ada', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 };

  it('login keeps the token in the secret store only', async () => {
    const h = harness();
    h.reply(() => ({ body: { token: 'secret-token', user } }));
    await h.client.login('ada@x.test', 'pw');
    expect(h.calls[0].body).toEqual({ email: 'ada@x.test', password: 'pw' });
    expect(h.client.getAuthToken()).toBe('secret-token');
    expect(h.secrets.get('web_api_token')).toBe('secret-token');
    expect(h.client.getCurrentUser()).toEqual(user);
    expect([...h.storage.values.values()].some((v) => v.includes('secret-token'))).toBe(false);
  });

  it('register leaves out an absent display name', async () => {
    const h = harness();
    h.reply(() => ({ body: { token: 't', user } }));
    await h.client.register('a@x.test', 'pw');
    await h.client.register('a@x.test', 'pw', 'Ada');
    expect(h.calls.map((c) => c.body)).toEqual([
      { email: 'a@x.test', password: 'pw' },
      { email: 'a@x.test', password: 'pw', displayName: 'Ada' },
    ]);
  });

  it('signing out forgets the token and the stored account', async () => {
    const h = harness();
    await h.signIn('t');
    h.client.setCurrentUser(user);
    h.client.clearAuthToken();
    expect([h.client.getAuthToken(), h.client.getCurrentUser()]).toEqual([null, null]);
  });

  it('an unreadable stored account reads as none; storing null removes it', () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_user', '{oops');
    expect(h.client.getCurrentUser()).toBeNull();
    h.client.setCurrentUser(user);
    h.client.setCurrentUser(null);
    expect(h.storage.getItem('tovren_launcher_user')).toBeNull();
    h.storage.failWrites = true;
    expect(() => h.client.setCurrentUser(user)).not.toThrow();
  });

  it('a profile reply with a new token replaces the current one', async () => {
    const h = harness();
    await h.signIn('old');
    h.reply(() => ({ body: { user: { ...user, displayName: 'Ada L' }, token: 'new' } }));
    expect((await h.client.updateProfile('Ada L')).displayName).toBe('Ada L');
    expect(h.client.getAuthToken()).toBe('new');
    expect(h.client.getCurrentUser()?.displayName).toBe('Ada L');
  });

  it('uploadAvatar sends text as JSON and a file as a form, and refuses anything else', async () => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ body: { avatarUrl: '/a.webp' } }));
    await h.client.uploadAvatar('data:image/webp;base64,AA');
    await h.client.uploadAvatar(new Blob(['x']));
    await expect(h.client.uploadAvatar(42 as unknown as string)).rejects.toHaveProperty('message', 'Invalid avatar file format');
    expect(h.calls.length).toBe(2);
    expect(h.calls[0].body).toEqual({ avatarData: 'data:image/webp;base64,AA' });
    expect(h.calls[1].headers['Content-Type']).toBeUndefined();
    expect((h.calls[1].rawBody as FormData).get('avatar')).toBeInstanceOf(Blob);
  });

  it('presence goes out as keep-alive requests', async () => {
    const h = harness();
    await h.signIn();
    await h.client.leaveVoiceChannel();
    await h.client.sendOffline();
    await h.client.sendHeartbeat(undefined);
    expect(h.calls.map((c) => [c.path, c.keepalive, c.body])).toEqual([
      ['/voice/leave', true, {}],
      ['/presence/offline', true, undefined],
      ['/presence/heartbeat', false, { activity: null }],
    ]);
  });

  it('getAdminFeedback with no filters asks with an empty query', async () => {
    const h = harness();
    await h.signIn();
    await h.client.getAdminFeedback();
    await h.client.getAdminFeedback({ status: 'open', category: 'bug' });
    expect(h.calls.map((c) => c.path)).toEqual(['/admin/feedback?', '/admin/feedback?status=open&category=bug']);
  });
});

describe('the balance in an account record', () => {
  const PAT = { id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 120 };
  // balance sent → balance kept, with 120 known for the account before
  it.each<[string, unknown, string, number]>([
    ['a number', 150, 'u1', 150],
    ['its digits', '150', 'u1', 150],
    ['text that is no number: the last known', 'lots', 'u1', 120],
    ['null: the last known', null, 'u1', 120],
    ['absent: the last known', undefined, 'u1', 120],
    ['unreadable for another account: nothing known', 'lots', 'u2', 0],
  ])('%s', async (_name, sent, id, kept) => {
    const h = harness();
    await h.signIn();
    h.storage.setItem('tovren_launcher_user', JSON.stringify(PAT));
    h.reply(() => ({ body: { user: { ...PAT, id, tovrenBucks: sent } } }));
    const reply = await h.client.getMe();
    expect(reply?.user.tovrenBucks).toBe(kept);
    expect(h.client.getCurrentUser()?.tovrenBucks).toBe(kept);
  });
});
