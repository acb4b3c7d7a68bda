// Sign-in, registration, the account's profile, avatar and password.
import { expectOk, readTolerant, type ApiContext } from './context';
import { storeUser } from './session';
import type { AuthReply, CurrentUser } from './types';

function isUser(value: unknown): value is CurrentUser {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function accountOps(ctx: ApiContext) {
  // A reply about the account a request was sent for is kept only while that account is still
  // the one signed in: another may have signed in meanwhile.
  const sentFor = () => {
    const token = ctx.token();
    return () => token !== null && ctx.token() === token;
  };

  function signIn(reply: AuthReply): AuthReply {
    if (typeof reply?.token === 'string' && reply.token !== '') {
      ctx.beforeSignIn?.(isUser(reply.user) ? reply.user : null);
      void ctx.deps.secrets.set('web_api_token', reply.token);
    }
    if (isUser(reply?.user)) storeUser(ctx, reply.user);
    return reply;
  }

  return {
    async login(email: string, password: string): Promise<AuthReply> {
      const response = await ctx.send('/auth/login', { method: 'POST', json: { email, password }, auth: 'never' });
      return signIn(await readTolerant<AuthReply>(response, 'Login failed'));
    },

    async register(email: string, password: string, displayName?: string | null): Promise<AuthReply> {
      const json: Record<string, unknown> = { email, password };
      if (displayName != null) json.displayName = displayName;
      const response = await ctx.send('/auth/register', { method: 'POST', json, auth: 'never' });
      return signIn(await readTolerant<AuthReply>(response, 'Registration failed'));
    },

    // The stored token is never dropped here: a refused or unreachable check only answers null.
    async getMe(): Promise<{ user: CurrentUser } | null> {
      if (!ctx.token()) return null;
      const still = sentFor();
      try {
        const response = await ctx.send('/auth/me');
        if (!response.ok) return null;
        const body = (await response.json()) as { user?: unknown };
        if (isUser(body?.user) && still()) storeUser(ctx, body.user);
        return body as { user: CurrentUser };
      } catch {
        return null;
      }
    },

    async updateProfile(displayName: string): Promise<CurrentUser> {
      ctx.requireToken('Not authenticated');
      const still = sentFor();
      const response = await ctx.send('/auth/profile', { method: 'PUT', json: { displayName } });
      const body = await readTolerant<{ user: CurrentUser; token?: unknown }>(response, 'Failed to update profile');
      if (!still()) return body.user;
      if (typeof body.token === 'string' && body.token !== '') void ctx.deps.secrets.set('web_api_token', body.token);
      if (isUser(body.user)) storeUser(ctx, body.user);
      return body.user;
    },

    async uploadAvatar(avatar: string | Blob): Promise<{ avatarUrl: string; user?: CurrentUser }> {
      ctx.requireToken('Not authenticated');
      const still = sentFor();
      let response: Response;
      if (typeof avatar === 'string') {
        response = await ctx.send('/users/avatar', { method: 'POST', json: { avatarData: avatar } });
      } else if (typeof Blob !== 'undefined' && avatar instanceof Blob) {
        const form = new FormData();
        form.append('avatar', avatar, 'avatar.webp');
        response = await ctx.send('/users/avatar', { method: 'POST', form });
      } else {
        throw new Error('Invalid avatar file format');
      }
      const body = await readTolerant<{ avatarUrl: string; user?: CurrentUser }>(response, 'Failed to upload avatar');
      if (isUser(body.user) && still()) storeUser(ctx, body.user);
      return body;
    },

    async removeAvatar(): Promise<{ user?: CurrentUser }> {
      ctx.requireToken('Not authenticated');
      const still = sentFor();
      const response = await ctx.send('/users/avatar', { method: 'DELETE' });
      const body = await readTolerant<{ user?: CurrentUser }>(response, 'Failed to remove avatar');
      if (isUser(body.user) && still()) storeUser(ctx, body.user);
      return body;
    },

    async changePassword(currentPassword: string, newPassword: string): Promise<void> {
      const response = await ctx.send('/auth/change-password', { method: 'PUT', json: { currentPassword, newPassword } });
      await expectOk(response, 'Failed to change password');
    },
  };
}
