// Sign-in state kept by the client (token in the secret store, account in local storage) and
// the connection test.
import { decodeOr, isPlainRecord, readNumber } from '../decode/fields';
import { readJson } from '../storage/page_storage';
import { CURRENT_USER_KEY } from '../storage/user_keys';
import { messageOf, type ApiContext } from './context';
import { REQUEST_DEADLINE_MS, requestWithDeadline } from './deadline';
import { CurrentUserRecord } from './records_accounts';
import type { CurrentUser } from './types';

// A stored account that cannot be read (no id) counts as none.
export function storedUser(ctx: ApiContext): CurrentUser | null {
  return decodeOr(CurrentUserRecord, readJson(ctx.deps.storage, CURRENT_USER_KEY), null);
}

export function storeUser(ctx: ApiContext, user: CurrentUser | null | undefined): void {
  try {
    if (user == null) ctx.deps.storage.removeItem(CURRENT_USER_KEY);
    else ctx.deps.storage.setItem(CURRENT_USER_KEY, JSON.stringify(user));
  } catch {
    // The account stays signed in for this page's life; nothing else depends on the copy.
  }
}

// The account a request is made for, taken before anything is awaited.
export function requestAccount(ctx: ApiContext): string | null {
  return storedUser(ctx)?.id ?? null;
}

// Operations that report a new balance keep the stored account in step: only the account the
// balance is of, so a reply that lands after a switch leaves the next account's record alone.
export function storeBalance(ctx: ApiContext, newBalance: unknown, forUserId: string | null): void {
  if (typeof newBalance !== 'number' || forUserId === null) return;
  const user = storedUser(ctx);
  if (!user || user.id !== forUserId) return;
  storeUser(ctx, { ...user, tovrenBucks: newBalance });
}

// An account record from a reply whose balance cannot be read (text, null) keeps the balance
// last known for that account rather than showing 0.
export function withKnownBalance(ctx: ApiContext, user: CurrentUser, raw: unknown): CurrentUser {
  if (isPlainRecord(raw) && readNumber(raw.tovrenBucks) !== undefined) return user;
  const known = storedUser(ctx);
  return known && known.id === user.id ? { ...user, tovrenBucks: known.tovrenBucks } : user;
}

export interface ConnectionTestResult {
  success: boolean;
  message: string;
}

export function sessionOps(ctx: ApiContext) {
  return {
    getAuthToken(): string | null {
      return ctx.token();
    },
    setAuthToken(token: string | null): void {
      void ctx.deps.secrets.set('web_api_token', token);
    },
    // The page's session end (frame/session) listens here, so that a switch of account ends
    // the previous one's session before its token is replaced.
    onBeforeSignIn(listener: ((next: CurrentUser | null) => void) | null): void {
      ctx.beforeSignIn = listener;
    },
    // The page's session end listens here too: a 401 to a request that carried the current
    // token means the web API no longer accepts the session.
    onSessionRefused(listener: (() => void) | null): void {
      ctx.sessionRefused = listener;
    },
    // Signing out: the token and the stored account go.
    clearAuthToken(): void {
      void ctx.deps.secrets.set('web_api_token', null);
      storeUser(ctx, null);
    },
    getCurrentUser(): CurrentUser | null {
      return storedUser(ctx);
    },
    setCurrentUser(user: CurrentUser | null | undefined): void {
      storeUser(ctx, user);
    },
    // Any base may be tested, within the usual deadline; a failure is told in the page's words.
    async testConnection(base?: string): Promise<ConnectionTestResult> {
      const target = base ?? ctx.baseUrl();
      try {
        const response = await requestWithDeadline(ctx.deps.fetch, `${target}/health`, {}, { deadlineMs: ctx.deps.requestDeadlineMs ?? REQUEST_DEADLINE_MS });
        if (!response.ok) return { success: false, message: `Server returned HTTP ${response.status}` };
        const body = (await response.json()) as { timestamp?: unknown };
        return { success: true, message: `Connected (server time: ${String(body?.timestamp)})` };
      } catch (error) {
        return { success: false, message: messageOf(error) || 'Connection failed' };
      }
    },
  };
}
