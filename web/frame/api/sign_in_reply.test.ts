// A sign-in's reply is taken only when it describes an account the page can act as: one whose
// fields are of other types fails the sign-in, with the reply's fault named, and keeps nothing.
import { describe, expect, it } from 'vitest';
import { harness } from '../testing/api_fakes';

const USER = { id: 'u1', email: 'ada@x.test', displayName: 'Ada', globalRole: 'user', projectAccess: { vantrel: 'developer' }, tovrenBucks: 5, avatarUrl: '/a.png', createdAt: '2026-01-01T00:00:00Z' };
const allX = Object.fromEntries(Object.keys(USER).map((key) => [key, 'x']));

describe('a sign-in reply', () => {
  it.each<[string, unknown, string]>([
    ['whose every field is "x"', { token: 'x', user: allX }, 'user.globalRole'],
    ['whose account is "x"', { token: 'x', user: 'x' }, 'user'],
    ['with rights that are no map', { token: 't', user: { ...USER, projectAccess: 'x' } }, 'user.projectAccess'],
    ['with a balance that is no number', { token: 't', user: { ...USER, tovrenBucks: 'x' } }, 'user.tovrenBucks'],
    ['with an e-mail address that is no text', { token: 't', user: { ...USER, email: 42 } }, 'user.email'],
    ['without a token', { user: USER }, 'token'],
  ])('%s fails the sign-in, naming the field, and keeps nothing', async (_name, body, path) => {
    for (const signIn of ['login', 'register'] as const) {
      const h = harness();
      h.reply(() => ({ body }));
      await expect(h.client[signIn]('ada@x.test', 'pw')).rejects.toMatchObject({ name: 'ReplyShapeError', message: `The web API's reply holds no readable sign-in (${path}).` });
      expect(h.client.getAuthToken()).toBeNull();
      expect(h.client.getCurrentUser()).toBeNull();
    }
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['whole', USER, USER],
    ['without the optional fields', { id: 'u1', email: 'ada@x.test' }, { id: 'u1', email: 'ada@x.test', displayName: '', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 0 }],
    ['with no avatar and a balance as text', { ...USER, avatarUrl: null, tovrenBucks: '7' }, { ...USER, avatarUrl: undefined, tovrenBucks: 7 }],
  ])('%s signs in', async (_name, user, expected) => {
    const h = harness();
    h.reply(() => ({ body: { token: 'tok', user } }));
    const reply = await h.client.login('ada@x.test', 'pw');
    expect(reply.user).toMatchObject(Object.fromEntries(Object.entries(expected).filter(([, value]) => value !== undefined)));
    expect(h.client.getAuthToken()).toBe('tok');
    expect(h.client.getCurrentUser()?.id).toBe('u1');
  });
});
