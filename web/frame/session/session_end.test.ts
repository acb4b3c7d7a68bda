import { describe, expect, it, vi } from 'vitest';
import { harness, type Harness } from '../testing/api_fakes';
import type { CurrentUser } from '../api/types';
import { createSessionEnd, type SessionEndDeps } from './session_end';

const PAT = { id: 'u-pat', email: 'pat@x.test', displayName: 'Pat' } as CurrentUser;
const SAM = { id: 'u-sam', email: 'sam@x.test', displayName: 'Sam' } as CurrentUser;

// The session end over a real web API client with a scripted fetch; voice leaves through that
// client, as the engine does, and each request notes the token it carried.
function world(h: Harness) {
  const order: string[] = [];
  const voice = {
    leaveChannel: vi.fn(async () => {
      order.push('voice leaves');
      await h.client.leaveVoiceChannel('voice-1');
    }),
  };
  const localServer = { setProfile: vi.fn(async () => order.push('game server profile')), setAuth: vi.fn(async () => order.push('game server auth')) };
  const deps: SessionEndDeps = { voice, api: h.client, localServer, baseUrl: () => 'https://api.test/api', logger: { warn: vi.fn() } };
  const end = createSessionEnd(deps);
  h.client.onBeforeSignIn(end.beforeSignIn);
  h.client.onSessionRefused(end.sessionRefused);
  const sent = () => h.calls.map((call) => `${call.method} ${call.path} ${call.headers.Authorization ?? 'no token'}`);
  return { end, voice, localServer, order, sent };
}

async function signedInAs(user: CurrentUser, token: string) {
  const h = harness();
  await h.signIn(token);
  h.client.setCurrentUser(user);
  return h;
}

describe('sign-out', () => {
  it('ends every part first, sends the voice leave and the offline notice with the old token, then clears it', async () => {
    const h = await signedInAs(PAT, 'tok-pat');
    const { end, order, sent, localServer } = world(h);
    end.onSessionEnd(() => order.push(`step sees ${h.client.getAuthToken()}`));
    end.onSignedOut(() => order.push(`signed out, token ${h.client.getAuthToken()}`));
    await end.signOut();

    expect(order).toEqual(['step sees tok-pat', 'voice leaves', 'game server profile', 'game server auth', 'signed out, token null']);
    expect(sent()).toEqual(['POST /voice/leave Bearer tok-pat', 'POST /presence/offline Bearer tok-pat']);
    expect(localServer.setAuth).toHaveBeenCalledWith(null, 'https://api.test/api');
    expect([h.client.getAuthToken(), h.client.getCurrentUser()]).toEqual([null, null]);
  });

  it('ends the session once for calls made while it runs, and not again with nobody signed in', async () => {
    const h = await signedInAs(PAT, 'tok-pat');
    const { end, voice, sent } = world(h);
    const step = vi.fn();
    const signedOut = vi.fn();
    end.onSessionEnd(step);
    end.onSignedOut(signedOut);
    const first = end.signOut();
    expect(end.signOut()).toBe(first);
    await first;
    await end.signOut();
    expect([step.mock.calls.length, voice.leaveChannel.mock.calls.length, sent().length]).toEqual([1, 1, 2]);
    // The page still hears that nobody is signed in.
    expect(signedOut).toHaveBeenCalledTimes(2);
  });

  it('a part that fails to end does not stop the others nor the sign-out', async () => {
    const h = await signedInAs(PAT, 'tok-pat');
    const { end } = world(h);
    const after = vi.fn();
    end.onSessionEnd(() => {
      throw new Error('broken view');
    });
    end.onSessionEnd(after);
    await end.signOut();
    expect(after).toHaveBeenCalled();
    expect(h.client.getAuthToken()).toBeNull();
  });

  it('a removed step is not run', async () => {
    const h = await signedInAs(PAT, 'tok-pat');
    const { end } = world(h);
    const step = vi.fn();
    end.onSessionEnd(step)();
    await end.signOut();
    expect(step).not.toHaveBeenCalled();
  });
});

describe('a switch of account', () => {
  it.each([
    ['another account ends the session before its token is replaced', SAM, true],
    ['the same account signing in again keeps it', PAT, false],
  ])('%s', async (_name, next, ends) => {
    const h = await signedInAs(PAT, 'tok-pat');
    const { end, sent } = world(h);
    const tokenSeen = vi.fn();
    end.onSessionEnd(() => tokenSeen(h.client.getAuthToken()));
    h.reply((request) => (request.path === '/auth/login' ? { body: { token: `tok-${next.displayName.toLowerCase()}`, user: next } } : undefined));
    await h.client.login(next.email as string, 'pw');
    await Promise.resolve();

    expect(tokenSeen.mock.calls).toEqual(ends ? [['tok-pat']] : []);
    expect(sent().filter((line) => !line.startsWith('POST /auth/login'))).toEqual(ends ? ['POST /voice/leave Bearer tok-pat', 'POST /presence/offline Bearer tok-pat'] : []);
    expect([h.client.getAuthToken(), h.client.getCurrentUser()?.id]).toEqual([`tok-${next.displayName.toLowerCase()}`, next.id]);
  });

  it('a first sign-in has no session to end', async () => {
    const h = harness();
    const { voice } = world(h);
    h.reply((request) => (request.path === '/auth/login' ? { body: { token: 'tok-pat', user: PAT } } : undefined));
    await h.client.login('pat@x.test', 'pw');
    expect(voice.leaveChannel).not.toHaveBeenCalled();
  });
});

describe('a reply about the previous account', () => {
  it.each([
    ['a profile update', (h: Harness) => h.client.updateProfile('Pat Renamed')],
    ['an avatar removal', (h: Harness) => h.client.removeAvatar()],
    ['the account check', (h: Harness) => h.client.getMe()],
  ])('%s answering after a switch keeps the new account and its token', async (_name, call) => {
    const h = await signedInAs(PAT, 'tok-pat');
    h.reply(() => ({ body: { user: { ...PAT, displayName: 'Pat Renamed' }, token: 'tok-pat-2' } }));
    const answer = call(h);
    // Sam signs in while the request is out; its answer comes after.
    void h.secrets.set('web_api_token', 'tok-sam');
    h.client.setCurrentUser(SAM);
    await answer;
    expect([h.client.getAuthToken(), h.client.getCurrentUser()?.id]).toEqual(['tok-sam', SAM.id]);
  });
});

describe('a session the web API refuses', () => {
  it('a 401 to the current token signs out once, however many requests meet it, and says why', async () => {
    const h = await signedInAs(PAT, 'tok-pat');
    const { end, localServer, order } = world(h);
    const step = vi.fn();
    const reasons: string[] = [];
    end.onSessionEnd(step);
    end.onSignedOut((reason) => reasons.push(reason));
    // Three requests are out with the token when the web API stops taking it.
    h.reply((request) => (request.path.startsWith('/friends') || request.path.startsWith('/dm/') ? { status: 401, body: { error: 'Token expired' } } : undefined));
    const [, , sendFailure] = await Promise.all([h.client.getFriends(), h.client.getDMConversations(), h.client.sendDMMessage('cv1', 'hi').catch((error: unknown) => error)]);

    expect(reasons).toEqual(['session-refused']);
    expect(step).toHaveBeenCalledTimes(1);
    expect(localServer.setAuth).toHaveBeenCalledWith(null, 'https://api.test/api');
    expect(order).toContain('game server auth');
    expect([h.client.getAuthToken(), h.client.getCurrentUser()]).toEqual([null, null]);
    expect(sendFailure).toMatchObject({ kind: 'session', message: 'Token expired' });
  });

  it("a 401 to a request sent with the previous account's token leaves the new account signed in", async () => {
    const h = await signedInAs(PAT, 'tok-pat');
    const { end } = world(h);
    const signedOut = vi.fn();
    end.onSignedOut(signedOut);
    let answer!: () => void;
    const held = new Promise<void>((resolve) => (answer = resolve));
    h.reply(async (request) => {
      if (request.path === '/auth/login') return { body: { token: 'tok-sam', user: SAM } };
      // Pat's request is still out when Sam signs in; its 401 comes afterwards.
      if (request.path === '/friends') {
        await held;
        return { status: 401, body: { error: 'Token expired' } };
      }
      return undefined;
    });
    const pats = h.client.getFriends();
    await vi.waitFor(() => expect(h.calls.some((call) => call.path === '/friends')).toBe(true));
    await h.client.login('sam@x.test', 'pw');
    answer();
    await pats;
    expect(signedOut).not.toHaveBeenCalled();
    expect([h.client.getAuthToken(), h.client.getCurrentUser()?.id]).toEqual(['tok-sam', SAM.id]);
  });

  it('a 401 to a password change (a wrong current password, perhaps) does not sign out', async () => {
    const h = await signedInAs(PAT, 'tok-pat');
    const { end } = world(h);
    const signedOut = vi.fn();
    end.onSignedOut(signedOut);
    h.reply(() => ({ status: 401, body: { error: 'Current password is incorrect' } }));
    await expect(h.client.changePassword('wrong', 'newer1')).rejects.toThrow('Current password is incorrect');
    expect(signedOut).not.toHaveBeenCalled();
    expect(h.client.getAuthToken()).toBe('tok-pat');
  });
});
