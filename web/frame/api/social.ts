// Presence, friends, profiles and direct messages.
import { decodeOr } from '../decode/fields';
import { enc, expectOk, query, readTolerant, tolerantFailure, type ApiContext, type ReadOptions } from './context';
import { readField, readList, readReceipt, readReply, readReplyWithLists } from './read_reply';
import {
  ConversationReplyRecord,
  DMConversationRecord,
  DMMessageRecord,
  FRIEND_LISTS,
  FriendRequestReplyRecord,
  FriendsReplyRecord,
  UserProfileRecord,
} from './records_social';
import { sameReplyReader } from './same_reply';
import { storedUser } from './session';
import type { Activity, ConversationReply, DMConversation, DMMessage, FriendRequestReply, FriendsReply, UserProfile } from './types';

const noFriends = (): FriendsReply => ({ friends: [], incoming: [], outgoing: [] });

export function socialOps(ctx: ApiContext) {
  const readRepeated = sameReplyReader();
  return {
    // Asked strictly (by the presence poll), a failure rejects, so that the poll backs off.
    async sendHeartbeat(activity: Activity | null | undefined, options?: ReadOptions): Promise<void> {
      if (!ctx.token()) return;
      try {
        const response = await ctx.send('/presence/heartbeat', { method: 'POST', json: { activity: activity ?? null }, signal: options?.signal });
        if (!response.ok && options?.strict) throw await tolerantFailure(response, 'Failed to report presence');
      } catch (error) {
        // Otherwise the next heartbeat follows within a minute.
        if (options?.strict) throw error;
      }
    },

    async sendOffline(): Promise<void> {
      if (!ctx.token()) return;
      try {
        await ctx.send('/presence/offline', { method: 'POST', keepalive: true });
      } catch {
        // The page is closing; nothing is left to do.
      }
    },

    // `readBody`, when given, reads the success reply's body, kept unread as it came (the social
    // view reads it in a worker, off the page's main thread), and must give exactly what decoding
    // it here gives.
    async getFriends(options?: ReadOptions & { readBody?: (body: Blob) => Promise<FriendsReply> }): Promise<FriendsReply> {
      if (!ctx.token()) return noFriends();
      const warning = 'Failed to fetch friends from backend:';
      const failureText = 'Failed to load friends';
      if (options?.readBody) return ctx.readKeptQuietly('/friends', options, options.readBody, noFriends, warning, failureText);
      return ctx.readReplyQuietly('/friends', options, (response) => readRepeated('/friends', response, (body) => readReplyWithLists(FriendsReplyRecord, body, 'friends', FRIEND_LISTS)), noFriends, warning, failureText);
    },

    async getUserProfile(userId: string): Promise<UserProfile | null> {
      try {
        const response = await ctx.send(`/users/${enc(userId)}/profile`);
        if (response.ok) return decodeOr(UserProfileRecord, readReceipt(await response.json()).profile, null);
      } catch (error) {
        ctx.warn('Failed to fetch user profile:', error);
      }
      return null;
    },

    async sendFriendRequest(target: { userId: string } | { email: string }): Promise<FriendRequestReply> {
      ctx.requireToken('You must be logged in to send friend requests');
      const response = await ctx.send('/friends/request', { method: 'POST', json: target });
      return readReply(FriendRequestReplyRecord, await readTolerant(response, 'Failed to send friend request'), 'friend request');
    },

    async respondToFriendRequest(friendshipId: string, action: 'accept' | 'decline'): Promise<void> {
      ctx.requireToken('You must be logged in to respond to friend requests');
      const response = await ctx.send('/friends/respond', { method: 'POST', json: { friendshipId, action } });
      await expectOk(response, 'Failed to respond to friend request');
    },

    async removeFriend(friendId: string): Promise<void> {
      ctx.requireToken('You must be logged in to remove a friend');
      const response = await ctx.send(`/friends/${enc(friendId)}`, { method: 'DELETE' });
      await expectOk(response, 'Failed to remove friend');
    },

    async getDMConversations(options?: ReadOptions): Promise<DMConversation[]> {
      if (!ctx.token()) return [];
      return ctx.readReplyQuietly(
        '/dm/conversations',
        options,
        (response) => readRepeated('/dm/conversations', response, (body) => readList(DMConversationRecord, body, 'conversations')),
        () => [],
        'Failed to fetch DM conversations:',
        'Failed to load conversations',
      );
    },

    async getOrCreateDMConversation(recipientId: string): Promise<ConversationReply> {
      ctx.requireToken('You must be logged in to chat');
      const response = await ctx.send('/dm/conversations', { method: 'POST', json: { recipientId } });
      return readReply(ConversationReplyRecord, await readTolerant(response, 'Failed to get or create conversation'), 'conversation');
    },

    async createGroupDM(participantIds: string[], title?: string): Promise<ConversationReply> {
      ctx.requireToken('You must be logged in to create a group');
      const response = await ctx.send('/dm/groups', { method: 'POST', json: { participantIds, title } });
      return readReply(ConversationReplyRecord, await readTolerant(response, 'Failed to create group DM'), 'conversation');
    },

    async updateGroupDMTitle(conversationId: string, title: string): Promise<void> {
      ctx.requireToken('You must be logged in to rename group');
      const response = await ctx.send(`/dm/groups/${enc(conversationId)}`, { method: 'PATCH', json: { title } });
      await expectOk(response, 'Failed to update group title');
    },

    async addGroupDMParticipants(conversationId: string, userIds: string[]): Promise<void> {
      ctx.requireToken('You must be logged in to add members');
      const response = await ctx.send(`/dm/groups/${enc(conversationId)}/participants`, { method: 'POST', json: { userIds } });
      await expectOk(response, 'Failed to add group members');
    },

    async leaveGroupDM(conversationId: string, userId?: string | null): Promise<void> {
      ctx.requireToken('You must be logged in');
      const leaver = userId || storedUser(ctx)?.id;
      if (!leaver) throw new Error('User ID required');
      const response = await ctx.send(`/dm/groups/${enc(conversationId)}/participants/${enc(leaver)}`, { method: 'DELETE' });
      await expectOk(response, 'Failed to leave group');
    },

    async getDMMessages(conversationId: string, after?: string | null, limit = 50, options?: ReadOptions): Promise<DMMessage[]> {
      if (!ctx.token()) return [];
      const extra = query({ after });
      return ctx.readQuietly(
        `/dm/messages?conversationId=${enc(conversationId)}&limit=${enc(String(limit))}${extra ? `&${extra}` : ''}`,
        options,
        (body) => readList(DMMessageRecord, body, 'messages', true),
        () => [],
        'Failed to fetch DM messages:',
        'Failed to load messages',
      );
    },

    async sendDMMessage(conversationId: string, content: string): Promise<DMMessage> {
      ctx.requireToken('You must be logged in to send messages');
      const response = await ctx.send('/dm/messages', { method: 'POST', json: { conversationId, content } });
      return readField(DMMessageRecord, await readTolerant(response, 'Failed to send message'), 'message', 'message');
    },

    async deleteDMMessage(messageId: string): Promise<void> {
      if (!ctx.token()) return;
      try {
        await ctx.send(`/dm/messages/${enc(messageId)}`, { method: 'DELETE' });
      } catch (error) {
        ctx.warn('Failed to delete DM message:', error);
      }
    },
  };
}
