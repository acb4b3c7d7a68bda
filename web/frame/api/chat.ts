// Title chat (with the kept last 100 messages per channel) and voice signalling.
import { readEntries } from '../decode/fields';
import { readJson } from '../storage/page_storage';
import { signedInKey } from '../storage/user_keys';
import { enc, query, readBodyFirst, type ApiContext } from './context';
import { readField, readList, readReply } from './read_reply';
import {
  ChatChannelRecord,
  ChatMemberRecord,
  ChatMessageRecord,
  VoiceJoinRecord,
  VoiceParticipantRecord,
  VoiceSessionRecord,
  VoiceSignalRecord,
  VoiceTracksRecord,
} from './records_social';
import { storedUser } from './session';
import type {
  ChatChannel,
  ChatMemberEntry,
  ChatMessage,
  VoiceJoinReply,
  VoiceParticipantEntry,
  VoiceSessionReply,
  VoiceSignal,
  VoiceState,
  VoiceTracksReply,
} from './types';

export const CHAT_KEY_PREFIX = 'tovren_launcher_chat_';
export const KEPT_MESSAGES = 100;

export function fallbackChannels(appId: string, createdAt: string): ChatChannel[] {
  return [
    { id: `chan_${appId}_general`, appId, name: 'general', topic: 'General discussion', channelType: 'text', createdAt },
    {
      id: `chan_${appId}_voice_general`,
      appId,
      name: 'General Voice',
      topic: 'Voice lobby',
      channelType: 'voice',
      createdAt,
      activeParticipants: [],
    },
  ];
}

export function chatOps(ctx: ApiContext) {
  // The signed-in account's own copy.
  const key = (channelId: string) => signedInKey(ctx.deps.storage, CHAT_KEY_PREFIX + channelId);

  function keptMessages(channelId: string): ChatMessage[] {
    const value = readJson(ctx.deps.storage, key(channelId));
    return Array.isArray(value) ? readEntries(ChatMessageRecord, value) : [];
  }

  function keep(channelId: string, message: ChatMessage): void {
    const list = [...keptMessages(channelId), message].slice(-KEPT_MESSAGES);
    try {
      ctx.deps.storage.setItem(key(channelId), JSON.stringify(list));
    } catch {
      // A full storage only loses the offline copy.
    }
  }

  function localMessage(channelId: string, appId: string, content: string): ChatMessage {
    const user = storedUser(ctx);
    const emailName = typeof user?.email === 'string' && user.email !== '' ? user.email.split('@')[0] : '';
    return {
      id: `local_msg_${ctx.deps.now().getTime().toString(36)}`,
      channelId,
      appId,
      userId: user?.id || 'guest',
      userName: user?.displayName || emailName || 'You',
      userRole: user?.globalRole === 'admin' ? 'admin' : 'developer',
      content,
      createdAt: ctx.nowIso(),
    };
  }

  return {
    async getChatChannels(appId: string): Promise<ChatChannel[]> {
      try {
        const response = await ctx.send(`/chat/channels?appId=${enc(appId)}`);
        if (response.ok) return readList(ChatChannelRecord, await response.json(), 'channels');
      } catch (error) {
        ctx.warn('Backend chat channels unreachable, using fallback:', error);
      }
      return fallbackChannels(appId, ctx.nowIso());
    },

    async createChatChannel(appId: string, name: string, channelType = 'text', topic?: string): Promise<ChatChannel> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send('/chat/channels', { method: 'POST', json: { appId, name, channelType, topic } });
      return readField(ChatChannelRecord, await readBodyFirst(response, 'Failed to create channel'), 'channel', 'channel');
    },

    async getChatMessages(channelId: string, after?: string | null): Promise<ChatMessage[]> {
      const extra = query({ after });
      try {
        const response = await ctx.send(`/chat/messages?channelId=${enc(channelId)}${extra ? `&${extra}` : ''}`);
        if (response.ok) return readList(ChatMessageRecord, await response.json(), 'messages');
      } catch (error) {
        ctx.warn('Backend chat messages unreachable, checking local fallback:', error);
      }
      const kept = keptMessages(channelId);
      return after ? kept.filter((message) => String(message.createdAt) > after) : kept;
    },

    // Never rejects: a message that cannot be sent is kept locally as if it had been.
    async sendChatMessage(channelId: string, appId: string, content: string): Promise<ChatMessage> {
      try {
        const response = await ctx.send('/chat/messages', { method: 'POST', json: { channelId, appId, content } });
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        const message = readField(ChatMessageRecord, await response.json(), 'message', 'message');
        keep(channelId, message);
        return message;
      } catch (error) {
        ctx.warn('Backend message send failed, saving to local mock fallback:', error);
        const message = localMessage(channelId, appId, content);
        keep(channelId, message);
        return message;
      }
    },

    async deleteChatMessage(messageId: string): Promise<void> {
      try {
        await ctx.send(`/chat/messages/${enc(messageId)}`, { method: 'DELETE' });
      } catch (error) {
        ctx.warn('Failed to delete message on backend:', error);
      }
    },

    async getChatMembers(appId: string): Promise<ChatMemberEntry[]> {
      try {
        const response = await ctx.send(`/chat/members?appId=${enc(appId)}`);
        if (response.ok) return readList(ChatMemberRecord, await response.json(), 'members');
      } catch (error) {
        ctx.warn('Backend chat members unreachable:', error);
      }
      return [];
    },

    async createVoiceSession(): Promise<VoiceSessionReply> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send('/voice/session', { method: 'POST', jsonTypeWithoutBody: true });
      return readReply(VoiceSessionRecord, await readBodyFirst(response, 'Failed to create voice session'), 'voice session');
    },

    async joinVoiceChannel(channelId: string, sessionId: string | null, trackId?: string): Promise<VoiceJoinReply> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send('/voice/join', { method: 'POST', json: { channelId, sessionId, trackId } });
      return readReply(VoiceJoinRecord, await readBodyFirst(response, 'Failed to join voice channel'), 'voice channel');
    },

    // Sent while the page may be closing, so the web view finishes it after an unload.
    async leaveVoiceChannel(channelId?: string): Promise<void> {
      if (!ctx.token()) return;
      try {
        await ctx.send('/voice/leave', { method: 'POST', json: { channelId }, keepalive: true });
      } catch (error) {
        ctx.warn('Failed to leave voice channel gracefully:', error);
      }
    },

    // A network failure rejects here; the voice engine handles it.
    async voiceHeartbeat(channelId: string, state: VoiceState): Promise<VoiceParticipantEntry[]> {
      if (!ctx.token()) return [];
      const response = await ctx.send('/voice/heartbeat', { method: 'POST', json: { channelId, ...state } });
      if (!response.ok) return [];
      return readList(VoiceParticipantRecord, await response.json(), 'participants');
    },

    async sendVoiceTracks(sessionId: string, sessionDescription: unknown, tracks?: unknown): Promise<VoiceTracksReply> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send('/voice/tracks/new', { method: 'POST', json: { sessionId, sessionDescription, tracks } });
      return readReply(VoiceTracksRecord, await readBodyFirst(response, 'Failed to negotiate voice tracks'), 'voice tracks');
    },

    async sendVoiceSignal(channelId: string, signalType: string, payload: string, toUserId?: string): Promise<void> {
      if (!ctx.token()) return;
      try {
        await ctx.send('/voice/signal', { method: 'POST', json: { channelId, signalType, payload, toUserId } });
      } catch (error) {
        ctx.warn('Failed to send voice signal:', error);
      }
    },

    async getVoiceSignals(channelId: string): Promise<VoiceSignal[]> {
      if (!ctx.token()) return [];
      try {
        const response = await ctx.send(`/voice/signals?channelId=${enc(channelId)}`);
        if (response.ok) return readList(VoiceSignalRecord, await response.json(), 'signals');
      } catch {
        // Signals are polled again shortly.
      }
      return [];
    },
  };
}
