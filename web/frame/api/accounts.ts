// Sign-in, registration, the account's profile, avatar and password.
import { isPlainRecord } from '../decode/fields';
import { expectOk, readTolerant, type ApiContext, type ApiReply } from './context';
import { serverFailure } from './failures';
import { readReply } from './read_reply';
import { AuthReplyRecord, AvatarReplyRecord, MeReplyRecord, ProfileReplyRecord, UserReceiptRecord } from './records_accounts';
import { storeUser, withKnownBalance } from './session';
import type { AuthReply, AvatarReply, CurrentUser } from './types';

const userOf = (body: unknown) => (isPlainRecord(body) ? body.user : undefined);

export function accountOps(ctx: ApiContext) {
  // A reply about the account a request was sent for is kept only while that account is still
  // the one signed in: another may have signed in meanwhile.
  const sentFor = () => {
    const token = ctx.token();
    return () => token !== null && ctx.token() === token;
  };

  // A reply without a token or an account signs nobody in and keeps nothing.
  function signIn(body: unknown): AuthReply {
    const reply = readReply(AuthReplyRecord, body, 'sign-in');
    ctx.beforeSignIn?.(reply.user);
    void ctx.deps.secrets.set('web_api_token', reply.token);
    storeUser(ctx, reply.user);
    return reply;
  }

  return {
    async login(email: string, password: string): Promise<AuthReply> {
      const response = await ctx.send('/auth/login', { method: 'POST', json: { email, password }, auth: 'never' });
      return signIn(await readTolerant<unknown>(response, 'Login failed'));
    },

    async register(email: string, password: string, displayName?: string | null): Promise<AuthReply> {
      const json: Record<string, unknown> = { email, password };
      if (displayName != null) json.displayName = displayName;
      const response = await ctx.send('/auth/register', { method: 'POST', json, auth: 'never' });
      return signIn(await readTolerant<unknown>(response, 'Registration failed'));
    },

    // The account check. A refusal answers null. A service that cannot be reached (no
    // connection, no answer in time, a failure of its own) rejects, and so does a success reply
    // without a readable account (a ReplyShapeError): neither says anything about the session,
    // so that the page stays signed in. The stored token is not dropped here (a 401 ends the
    // session through the client's session-refused listener).
    async getMe(): Promise<{ user: CurrentUser } | null> {
      if (!ctx.token()) return null;
      const still = sentFor();
      const response = await ctx.send('/auth/me');
      if (response.status >= 500) throw serverFailure(response.status, response.retryAfter);
      if (!response.ok) return null;
      const body = await response.json();
      const read = readReply(MeReplyRecord, body, 'account');
      const reply = { ...read, user: withKnownBalance(ctx, read.user, userOf(body)) };
      if (still()) storeUser(ctx, reply.user);
      return reply;
    },

    async updateProfile(displayName: string): Promise<CurrentUser> {
      ctx.requireToken('Not authenticated');
      const still = sentFor();
      const response = await ctx.send('/auth/profile', { method: 'PUT', json: { displayName } });
      const raw = await readTolerant(response, 'Failed to update profile');
      const body = readReply(ProfileReplyRecord, raw, 'account');
      const user = withKnownBalance(ctx, body.user, userOf(raw));
      if (!still()) return user;
      if (body.token) void ctx.deps.secrets.set('web_api_token', body.token);
      storeUser(ctx, user);
      return user;
    },

    async uploadAvatar(avatar: string | Blob): Promise<AvatarReply> {
      ctx.requireToken('Not authenticated');
      const still = sentFor();
      let response: ApiReply;
      if (typeof avatar === 'string') {
        response = await ctx.send('/users/avatar', { method: 'POST', json: { avatarData: avatar } });
      } else if (typeof Blob !== 'undefined' && avatar instanceof Blob) {
        const form = new FormData();
        form.append('avatar', avatar, 'avatar.webp');
        response = await ctx.send('/users/avatar', { method: 'POST', form });
      } else {
        throw new Error('Invalid avatar file format');
      }
      const raw = await readTolerant(response, 'Failed to upload avatar');
      const read = readReply(AvatarReplyRecord, raw, 'avatar');
      const body = read.user ? { ...read, user: withKnownBalance(ctx, read.user, userOf(raw)) } : read;
      if (body.user && still()) storeUser(ctx, body.user);
      return body;
    },

    async removeAvatar(): Promise<{ user?: CurrentUser }> {
      ctx.requireToken('Not authenticated');
      const still = sentFor();
      const response = await ctx.send('/users/avatar', { method: 'DELETE' });
      const raw = await readTolerant(response, 'Failed to remove avatar');
      const read = readReply(UserReceiptRecord, raw, 'account');
      const body = read.user ? { ...read, user: withKnownBalance(ctx, read.user, userOf(raw)) } : read;
      if (body.user && still()) storeUser(ctx, body.user);
      return body;
    },

    async changePassword(currentPassword: string, newPassword: string): Promise<void> {
      // A 401 here may be the service's answer to a wrong current password.
      const response = await ctx.send('/auth/change-password', { method: 'PUT', json: { currentPassword, newPassword }, refusalEndsSession: false });
      await expectOk(response, 'Failed to change password');
    },
  };
}
