// Title chat (with the kept last 100 messages per channel) and voice signalling.
import { readEntries } from '../decode/fields';
import { accountScope, type AccountScope } from '../storage/account_scope';
import { enc, query, readTolerant, tolerantFailure, type ApiContext, type ReadOptions } from './context';
import { ApiFailure, isApiFailure, plainCause } from './failures';
import { longLists } from './list_reader';
import { readField, readList, readListOrEmpty, readReply } from './read_reply';
import {
  ChatChannelRecord,
  ChatMemberRecord,
  ChatMessageRecord,
  VoiceJoinRecord,
  VoiceParticipantRecord,
  VoiceSessionRecord,
  VoiceSignalRecord,
  VoiceTracksRecord,
  type VoiceJoinReply,
  type VoiceParticipant,
  type VoiceSessionReply,
  type VoiceSignal,
  type VoiceTracksReply,
} from './records_social';
import { storedUser } from './session';
import type { ChatChannel, ChatMember, ChatMessage, VoiceState } from './types';

export const CHAT_KEY_PREFIX = 'tovren_launcher_chat_';
const KEPT_MESSAGES = 100;
// The id of a kept message that the web API never took.
const LOCAL_MESSAGE_PREFIX = 'local_msg_';

// A channel's first page is read from its end: these last messages (more than a pane shows) are
// told to `onFirstRows` before the rest of a long channel is read.
const FIRST_ROWS = 200;

export interface MessagesReadOptions extends ReadOptions {
  onFirstRows?: (rows: ChatMessage[]) => void;
}

export const isUnsentChatId = (id: unknown) => typeof id === 'string' && id.startsWith(LOCAL_MESSAGE_PREFIX);

// A chat message the web API did not take: why, and the copy kept on this machine.
export class UnsentMessageFailure extends ApiFailure {
  readonly kept: ChatMessage;

  constructor(kept: ChatMessage, cause: unknown) {
    super(isApiFailure(cause) ? cause.kind : 'refused', 'Failed to send', { status: isApiFailure(cause) ? cause.status : null, reason: isApiFailure(cause) ? cause.reason : null, causeText: plainCause(cause), cause });
    this.name = 'UnsentMessageFailure';
    this.kept = kept;
  }
}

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
  // The copy of the account signed in when the operation began: a reply that arrives after a
  // sign-out or a switch still lands in that account's copy.
  const signedIn = (): AccountScope => accountScope(ctx.deps.storage);

  function keptMessages(channelId: string, account = signedIn()): ChatMessage[] {
    const value = account.readJson(CHAT_KEY_PREFIX + channelId);
    return Array.isArray(value) ? readEntries(ChatMessageRecord, value) : [];
  }

  function store(channelId: string, list: ChatMessage[], account: AccountScope): void {
    try {
      account.write(CHAT_KEY_PREFIX + channelId, JSON.stringify(list.slice(-KEPT_MESSAGES)));
    } catch {
      // A full storage only loses the offline copy.
    }
  }

  function keep(channelId: string, message: ChatMessage, account: AccountScope): void {
    store(channelId, [...keptMessages(channelId, account), message], account);
  }

  function forget(channelId: string, messageId: string, account: AccountScope): void {
    const list = keptMessages(channelId, account);
    const left = list.filter((entry) => entry.id !== messageId);
    if (left.length !== list.length) store(channelId, left, account);
  }

  function localMessage(channelId: string, appId: string, content: string): ChatMessage {
    const user = storedUser(ctx);
    const emailName = typeof user?.email === 'string' && user.email !== '' ? user.email.split('@')[0] : '';
    return {
      id: `${LOCAL_MESSAGE_PREFIX}${ctx.deps.now().getTime().toString(36)}`,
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
    async getChatChannels(appId: string, options?: ReadOptions): Promise<ChatChannel[]> {
      return ctx.readQuietly(
        `/chat/channels?appId=${enc(appId)}`,
        options,
        (body) => readList(ChatChannelRecord, body, 'channels'),
        () => fallbackChannels(appId, ctx.nowIso()),
        'Backend chat channels unreachable, using fallback:',
        'Failed to load chat channels',
      );
    },

    async createChatChannel(appId: string, name: string, channelType = 'text', topic?: string): Promise<ChatChannel> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send('/chat/channels', { method: 'POST', json: { appId, name, channelType, topic } });
      return readField(ChatChannelRecord, await readTolerant(response, 'Failed to create channel'), 'channel', 'channel');
    },

    // A first page (no `after`) is read off the main thread when it is long, its last rows first
    // (see list_reader.ts); a poll's few new messages are read at once.
    async getChatMessages(channelId: string, after?: string | null, options?: MessagesReadOptions): Promise<ChatMessage[]> {
      const extra = query({ after });
      const account = signedIn();
      const path = `/chat/messages?channelId=${enc(channelId)}${extra ? `&${extra}` : ''}`;
      const quiet = () => {
        const kept = keptMessages(channelId, account);
        return after ? kept.filter((message) => String(message.createdAt) > after) : kept;
      };
      const warning = 'Backend chat messages unreachable, checking local fallback:';
      const failureText = 'Failed to load chat messages';
      // A poll's messages join the channel for as long as it stays open: kept as parsed, not copied.
      if (after) return ctx.readQuietly(path, options, (body) => readList(ChatMessageRecord, body, 'messages', true), quiet, warning, failureText);
      const lists = longLists();
      lists.warm();
      return ctx.readKeptQuietly(path, options, async (body) => (await lists.read<ChatMessage>('messages', body, { first: FIRST_ROWS, onFirst: options?.onFirstRows })) ?? [], quiet, warning, failureText);
    },

    // The channel's messages kept on this machine (the last ones sent, and those that could not
    // be sent), for a view whose load of the channel failed.
    keptChatMessages(channelId: string): ChatMessage[] {
      return keptMessages(channelId);
    },

    // The kept messages of the channel that never reached the web API.
    unsentChatMessages(channelId: string): ChatMessage[] {
      return keptMessages(channelId).filter((message) => isUnsentChatId(message.id));
    },

    // Only a message the web API confirmed counts as sent. One it did not take is kept on this
    // machine under the channel's key, marked by its local id, and the send rejects with it, so
    // that the view shows it as not sent and can send it again: `retryOf` names that kept entry,
    // which the confirmed message then replaces.
    async sendChatMessage(channelId: string, appId: string, content: string, retryOf?: string | null): Promise<ChatMessage> {
      const account = signedIn();
      let message: ChatMessage;
      try {
        const response = await ctx.send('/chat/messages', { method: 'POST', json: { channelId, appId, content } });
        message = readField(ChatMessageRecord, await readTolerant(response, 'Failed to send message'), 'message', 'message');
      } catch (error) {
        ctx.warn('Backend message send failed, saving to local mock fallback:', error);
        const earlier = retryOf ? (keptMessages(channelId, account).find((entry) => entry.id === retryOf) ?? null) : null;
        const unsent = earlier ?? localMessage(channelId, appId, content);
        if (!earlier) keep(channelId, unsent, account);
        throw new UnsentMessageFailure(unsent, error);
      }
      if (retryOf) forget(channelId, retryOf, account);
      keep(channelId, message, account);
      return message;
    },

    // A message that never reached the web API leaves the kept list; nothing is sent for it.
    discardUnsentChatMessage(channelId: string, messageId: string): void {
      if (isUnsentChatId(messageId)) forget(channelId, messageId, signedIn());
    },

    async deleteChatMessage(messageId: string): Promise<void> {
      try {
        await ctx.send(`/chat/messages/${enc(messageId)}`, { method: 'DELETE' });
      } catch (error) {
        ctx.warn('Failed to delete message on backend:', error);
      }
    },

    async getChatMembers(appId: string, options?: ReadOptions): Promise<ChatMember[]> {
      return ctx.readQuietly(
        `/chat/members?appId=${enc(appId)}`,
        options,
        (body) => readList(ChatMemberRecord, body, 'members'),
        () => [],
        'Backend chat members unreachable:',
        'Failed to load chat members',
      );
    },

    async createVoiceSession(): Promise<VoiceSessionReply> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send('/voice/session', { method: 'POST', jsonTypeWithoutBody: true });
      return readReply(VoiceSessionRecord, await readTolerant(response, 'Failed to create voice session'), 'voice session');
    },

    async joinVoiceChannel(channelId: string, sessionId: string | null, trackId?: string): Promise<VoiceJoinReply> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send('/voice/join', { method: 'POST', json: { channelId, sessionId, trackId } });
      return readReply(VoiceJoinRecord, await readTolerant(response, 'Failed to join voice channel'), 'voice channel');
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

    // A network failure rejects here; the voice engine handles it. Asked strictly, a failure
    // reply rejects too, so that the room's list is kept rather than emptied.
    async voiceHeartbeat(channelId: string, state: VoiceState, options?: ReadOptions): Promise<VoiceParticipant[]> {
      if (!ctx.token()) return [];
      const response = await ctx.send('/voice/heartbeat', { method: 'POST', json: { channelId, ...state }, signal: options?.signal });
      if (!response.ok) {
        if (options?.strict) throw await tolerantFailure(response, 'Voice heartbeat failed');
        return [];
      }
      return readListOrEmpty(VoiceParticipantRecord, await response.json(), 'participants');
    },

    async sendVoiceTracks(sessionId: string, sessionDescription: unknown, tracks?: unknown): Promise<VoiceTracksReply> {
      ctx.requireToken('Authorization required');
      const response = await ctx.send('/voice/tracks/new', { method: 'POST', json: { sessionId, sessionDescription, tracks } });
      return readReply(VoiceTracksRecord, await readTolerant(response, 'Failed to negotiate voice tracks'), 'voice tracks');
    },

    async sendVoiceSignal(channelId: string, signalType: string, payload: string, toUserId?: string): Promise<void> {
      if (!ctx.token()) return;
      try {
        await ctx.send('/voice/signal', { method: 'POST', json: { channelId, signalType, payload, toUserId } });
      } catch (error) {
        ctx.warn('Failed to send voice signal:', error);
      }
    },

    async getVoiceSignals(channelId: string, options?: ReadOptions): Promise<VoiceSignal[]> {
      if (!ctx.token()) return [];
      return ctx.readQuietly(`/voice/signals?channelId=${enc(channelId)}`, options, (body) => readList(VoiceSignalRecord, body, 'signals'), () => [], null, 'Failed to fetch voice signals');
    },
  };
}
