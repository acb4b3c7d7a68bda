// How the chat, voice, friends, profile and direct-message records of the web API (and the kept
// chat messages) are read (see decode/fields).
import * as v from 'valibot';
import {
  anyRecord,
  flag,
  id,
  listOf,
  oneOf,
  optionalCount,
  optionalFlag,
  optionalListOf,
  optionalNullableText,
  optionalOrNull,
  optionalText,
  record,
  text,
  type Decoder,
} from '../decode/fields';
import { optionalActivity } from './records_community';
import type {
  ChatChannel,
  ChatMemberEntry,
  ChatMessage,
  ConversationReply,
  DMConversation,
  DMMessage,
  DMParticipant,
  FriendEntry,
  FriendRequestReply,
  FriendsReply,
  FriendUser,
  UserProfile,
  VoiceJoinReply,
  VoiceParticipantEntry,
  VoiceSessionReply,
  VoiceSignal,
  VoiceTracksReply,
} from './types';

export const ChatChannelRecord: Decoder<ChatChannel> = record({
  id: id(),
  appId: text(),
  name: text(),
  topic: optionalText(),
  channelType: oneOf(['text', 'voice'], 'text'),
  createdAt: text(),
  activeParticipants: optionalListOf(v.unknown()),
});

export const ChatMessageRecord: Decoder<ChatMessage> = record({
  id: id(),
  channelId: text(),
  appId: text(),
  userId: text(),
  userName: text(),
  userRole: text(),
  userAvatarUrl: optionalText(),
  content: text(),
  createdAt: text(),
});

export const ChatMemberRecord: Decoder<ChatMemberEntry> = record({
  id: id(),
  displayName: text(),
  role: text(),
  avatarUrl: optionalText(),
  isOnline: flag(),
  activity: optionalActivity(),
});

export const VoiceParticipantRecord: Decoder<VoiceParticipantEntry> = record({
  userId: id(),
  displayName: text(),
  avatarUrl: optionalNullableText(),
  role: optionalText(),
  isMuted: optionalFlag(),
  isDeafened: optionalFlag(),
  isSpeaking: optionalFlag(),
  trackId: optionalText(),
});

// Only "sfu" asks for the forwarding unit; every other answer means the mesh.
export const VoiceSessionRecord: Decoder<VoiceSessionReply> = record({
  mode: oneOf(['sfu', 'p2p'], 'p2p'),
  sessionId: optionalText(),
  iceServers: optionalListOf(anyRecord()),
});
export const VoiceJoinRecord: Decoder<VoiceJoinReply> = record({ participants: listOf(VoiceParticipantRecord) });
export const VoiceTracksRecord: Decoder<VoiceTracksReply> = record({
  sessionDescription: optionalOrNull(record({ type: text(), sdp: text() })),
});

export const VoiceSignalRecord: Decoder<VoiceSignal> = record({
  fromUserId: id(),
  signalType: optionalText(),
  type: optionalText(),
  // JSON text; a web API that hands back the parsed object is read the same.
  payload: v.union([v.string(), v.pipe(anyRecord(), v.transform((value) => JSON.stringify(value)))]),
});

export const FriendUserRecord: Decoder<FriendUser> = record({
  id: id(),
  displayName: text(),
  email: optionalText(),
  avatarUrl: optionalText(),
  isOnline: optionalFlag(),
  activity: optionalActivity(),
  lastSeenAt: optionalText(),
});

const FriendEntryRecord: Decoder<FriendEntry> = record({ friendshipId: id(), user: FriendUserRecord });

export const FriendsReplyRecord: Decoder<FriendsReply> = record({
  friends: listOf(FriendEntryRecord),
  incoming: listOf(FriendEntryRecord),
  outgoing: listOf(FriendEntryRecord),
});

export const FriendRequestReplyRecord: Decoder<FriendRequestReply> = record({ accepted: optionalFlag() });

export const UserProfileRecord: Decoder<UserProfile> = record({
  displayName: optionalText(),
  email: optionalText(),
  avatarUrl: optionalText(),
  createdAt: optionalText(),
  lastSeenAt: optionalText(),
  tovrenBucks: optionalCount(),
  isOnline: optionalFlag(),
  activity: optionalActivity(),
  bio: optionalText(),
});

export const DMMessageRecord: Decoder<DMMessage> = record({
  id: id(),
  conversationId: text(),
  senderId: text(),
  senderName: text(),
  senderAvatarUrl: optionalText(),
  content: text(),
  createdAt: text(),
});

const DMParticipantRecord: Decoder<DMParticipant> = record({ id: id(), displayName: text(), isOnline: optionalFlag() });

export const DMConversationRecord: Decoder<DMConversation> = record({
  id: id(),
  isGroup: optionalFlag(),
  title: optionalNullableText(),
  participants: optionalListOf(DMParticipantRecord),
  recipient: optionalOrNull(FriendUserRecord),
  lastMessage: optionalOrNull(DMMessageRecord),
  unreadCount: optionalCount(),
  updatedAt: optionalText(),
});

export const ConversationReplyRecord: Decoder<ConversationReply> = record({ conversationId: id() });
