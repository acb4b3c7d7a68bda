// Administration: users and their per-title access, currency, pitch versions and public-listing
// submissions.
import { CatalogAppRecord } from '../catalog/catalog_records';
import type { CatalogApp } from '../catalog/types';
import { decodeOr } from '../decode/fields';
import { enc, expectOk, readTolerant, type ApiContext } from './context';
import { replyFailure } from './failures';
import { readListOrEmpty, readReceipt, readReply } from './read_reply';
import {
  AdminUserRecord,
  BucksReplyRecord,
  CollaboratorRecord,
  CreatedUserRecord,
  GrantReplyRecord,
  NewBalanceRecord,
  PitchVersionEntryRecord,
  type AdminUser,
  type BucksReply,
  type Collaborator,
  type PitchVersionEntry,
} from './records_accounts';
import { requestAccount, storeBalance } from './session';
import type { JsonObject, NewPitchVersion } from './types';

// The administration's records are what their decoders return.
export type { AdminUser, BucksReply, Collaborator, PitchVersionEntry };

export interface NewAdminUser {
  email: string;
  displayName: string;
  password: string;
  globalRole: string;
}

export interface AccessAssignment {
  appId: string;
  accessLevel: string;
}

export function adminOps(ctx: ApiContext) {
  return {
    async fetchUsers(): Promise<AdminUser[]> {
      const response = await ctx.send('/admin/users');
      if (!response.ok) throw replyFailure(response.status, `Failed to load users (status ${response.status})`);
      return readListOrEmpty(AdminUserRecord, await response.json(), 'users');
    },

    // The new account is selected by its id: a reply without one fails.
    async createUser(user: NewAdminUser): Promise<{ userId: string; [key: string]: unknown }> {
      const response = await ctx.send('/admin/users', { method: 'POST', json: user });
      return readReply(CreatedUserRecord, await readTolerant(response, 'Failed to create user'), 'new account id');
    },

    async updateUser(userId: string, changes: { displayName?: string; globalRole?: string }): Promise<void> {
      const response = await ctx.send(`/admin/users/${enc(userId)}`, { method: 'PUT', json: changes });
      await expectOk(response, 'Failed to update user');
    },

    async updateUserAccess(userId: string, assignments: AccessAssignment[]): Promise<void> {
      const response = await ctx.send(`/admin/users/${enc(userId)}/access`, { method: 'PUT', json: { assignments } });
      await expectOk(response, 'Failed to update user access');
    },

    async deleteUser(userId: string): Promise<void> {
      const response = await ctx.send(`/admin/users/${enc(userId)}`, { method: 'DELETE' });
      await expectOk(response, 'Failed to delete user');
    },

    async resetUserPassword(userId: string, password: string): Promise<void> {
      const response = await ctx.send(`/admin/users/${enc(userId)}/password`, { method: 'PUT', json: { password } });
      await expectOk(response, 'Failed to reset user password');
    },

    async getAppAccess(appId: string): Promise<Collaborator[]> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send(`/apps/${enc(appId)}/access`);
      return readListOrEmpty(CollaboratorRecord, await readTolerant(response, 'Failed to fetch title collaborators'), 'collaborators');
    },

    async addAppAccess(appId: string, emailOrId: string, accessLevel: string): Promise<{ collaborator?: { displayName: string }; [key: string]: unknown }> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send(`/apps/${enc(appId)}/access`, { method: 'POST', json: { emailOrId, accessLevel } });
      return decodeOr(GrantReplyRecord, await readTolerant(response, 'Failed to grant access'), {});
    },

    async removeAppAccess(appId: string, userId: string): Promise<JsonObject> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send(`/apps/${enc(appId)}/access/${enc(userId)}`, { method: 'DELETE' });
      return readReceipt(await readTolerant(response, 'Failed to revoke access'));
    },

    // The reply's balance is what the page shows and keeps: a reply without one fails.
    async adjustTovrenBucks(userId: string, amount: number, reason: string, type = 'add'): Promise<{ newBalance: number; [key: string]: unknown }> {
      ctx.requireToken('Admin authentication required');
      const response = await ctx.send(`/admin/users/${enc(userId)}/tovren-bucks`, {
        method: 'POST',
        json: { amount, reason, type },
      });
      const body = readReply(NewBalanceRecord, await readTolerant(response, 'Failed to adjust Tovren Bucks'), 'new balance');
      storeBalance(ctx, body.newBalance, userId);
      return body;
    },

    async getMyTovrenBucks(): Promise<BucksReply> {
      const empty = (): BucksReply => ({ balance: 0, transactions: [] });
      if (!ctx.token()) return empty();
      const owner = requestAccount(ctx);
      try {
        const response = await ctx.send('/users/me/tovren-bucks');
        if (!response.ok) return empty();
        const body = decodeOr(BucksReplyRecord, await response.json(), null);
        if (!body) return empty();
        storeBalance(ctx, body.balance, owner);
        return body;
      } catch (error) {
        ctx.warn('Failed to fetch Tovren Bucks balance:', error);
        return empty();
      }
    },

    async fetchAppPitchVersions(appId: string): Promise<PitchVersionEntry[]> {
      ctx.requireToken('Developer authorization required');
      const response = await ctx.send(`/admin/apps/${enc(appId)}/pitches`);
      return readListOrEmpty(PitchVersionEntryRecord, await readTolerant(response, 'Failed to fetch pitch versions'), 'pitches');
    },

    async createAppPitchVersion(appId: string, pitch: NewPitchVersion): Promise<JsonObject> {
      ctx.requireToken('Developer authorization required');
      const json = {
        title: pitch.title,
        summary: pitch.summary,
        pitchText: pitch.pitchText,
        trailerUrl: pitch.trailerUrl,
        mediaUrls: pitch.mediaUrls,
        status: pitch.status,
      };
      const response = await ctx.send(`/admin/apps/${enc(appId)}/pitches`, { method: 'POST', json });
      return readReceipt(await readTolerant(response, 'Failed to create pitch version'));
    },

    async updatePitchStatus(appId: string, pitchId: string, status: string): Promise<JsonObject> {
      ctx.requireToken('Developer authorization required');
      const response = await ctx.send(`/admin/apps/${enc(appId)}/pitches/${enc(pitchId)}/status`, {
        method: 'PUT',
        json: { status },
      });
      return readReceipt(await readTolerant(response, 'Failed to update pitch status'));
    },

    async submitAppForPublic(appId: string, notes: string): Promise<JsonObject> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send(`/apps/${enc(appId)}/submit-public`, { method: 'POST', json: { notes } });
      return readReceipt(await readTolerant(response, 'Failed to submit game for public review'));
    },

    async cancelAppSubmission(appId: string): Promise<JsonObject> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send(`/apps/${enc(appId)}/cancel-submission`, { method: 'POST' });
      return readReceipt(await readTolerant(response, 'Failed to cancel submission'));
    },

    // Each entry is a title, with its owner's name and address beside its fields.
    async getPendingSubmissions(): Promise<CatalogApp[]> {
      ctx.requireToken('Super Admin authorization required');
      const response = await ctx.send('/admin/submissions');
      return readListOrEmpty(CatalogAppRecord, await readTolerant(response, 'Failed to fetch submissions'), 'submissions');
    },

    // Notes are left out of the body when none are given (an approval).
    async reviewAppSubmission(appId: string, action: 'approve' | 'deny', notes?: string): Promise<JsonObject> {
      ctx.requireToken('Super Admin authorization required');
      const json = notes === undefined ? { action } : { action, notes };
      const response = await ctx.send(`/apps/${enc(appId)}/review-submission`, { method: 'POST', json });
      return readReceipt(await readTolerant(response, 'Failed to review submission'));
    },
  };
}

