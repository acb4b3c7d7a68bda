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
} from '../decode/fields';
import { optionalActivity } from './records_community';

// Each record's type is what its decoder hands over: one type per record.

// The voice records.
export const VoiceParticipantRecord = record({
  userId: id(),
  displayName: text(),
  avatarUrl: optionalNullableText(),
  role: optionalText(),
  isMuted: optionalFlag(),
  isDeafened: optionalFlag(),
  isSpeaking: optionalFlag(),
  trackId: optionalText(),
});
export type VoiceParticipant = v.InferOutput<typeof VoiceParticipantRecord>;

// A voice channel's participants are the web API's last view of its room; entries that cannot
// be read are dropped.
export const ChatChannelRecord = record({
  id: id(),
  appId: text(),
  name: text(),
  topic: optionalText(),
  channelType: oneOf(['text', 'voice'], 'text'),
  createdAt: text(),
  activeParticipants: optionalListOf(VoiceParticipantRecord),
});
export type ChatChannel = v.InferOutput<typeof ChatChannelRecord>;

export const ChatMessageRecord = record({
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
export type ChatMessage = v.InferOutput<typeof ChatMessageRecord>;
// The fields whose values a channel's messages repeat, held once each (lists/shared_texts.ts).
export const CHAT_MESSAGE_REPEATS = ['channelId', 'appId', 'userId', 'userName', 'userRole', 'userAvatarUrl'] as const;

// A member as the member list shows it: name, role and flag always there.
export const ChatMemberRecord = record({
  id: id(),
  displayName: text(),
  role: text(),
  avatarUrl: optionalText(),
  isOnline: flag(),
  activity: optionalActivity(),
});
export type ChatMember = v.InferOutput<typeof ChatMemberRecord>;

// Only "sfu" asks for the forwarding unit; every other answer means the mesh.
export const VoiceSessionRecord = record({
  mode: oneOf(['sfu', 'p2p'], 'p2p'),
  sessionId: optionalText(),
  iceServers: optionalListOf(anyRecord()),
});
export type VoiceSessionReply = v.InferOutput<typeof VoiceSessionRecord>;
export const VoiceJoinRecord = record({ participants: listOf(VoiceParticipantRecord) });
export type VoiceJoinReply = v.InferOutput<typeof VoiceJoinRecord>;
export const VoiceTracksRecord = record({
  sessionDescription: optionalOrNull(record({ type: text(), sdp: text() })),
});
export type VoiceTracksReply = v.InferOutput<typeof VoiceTracksRecord>;

export const VoiceSignalRecord = record({
  fromUserId: id(),
  signalType: optionalText(),
  type: optionalText(),
  // JSON text; a web API that hands back the parsed object is read the same.
  payload: v.union([v.string(), v.pipe(anyRecord(), v.transform((value) => JSON.stringify(value)))]),
});
export type VoiceSignal = v.InferOutput<typeof VoiceSignalRecord>;

const FriendUserRecord = record({
  id: id(),
  displayName: text(),
  email: optionalText(),
  avatarUrl: optionalText(),
  isOnline: optionalFlag(),
  activity: optionalActivity(),
  lastSeenAt: optionalText(),
});
export type FriendUser = v.InferOutput<typeof FriendUserRecord>;

const FriendEntryRecord = record({ friendshipId: id(), user: FriendUserRecord });
export type FriendEntry = v.InferOutput<typeof FriendEntryRecord>;

export const FriendsReplyRecord = record({
  friends: listOf(FriendEntryRecord),
  incoming: listOf(FriendEntryRecord),
  outgoing: listOf(FriendEntryRecord),
});
export type FriendsReply = v.InferOutput<typeof FriendsReplyRecord>;
// The friends reply's lists of records.
export const FRIEND_LISTS = ['friends', 'incoming', 'outgoing'] as const;

export const FriendRequestReplyRecord = record({ accepted: optionalFlag() });
export type FriendRequestReply = v.InferOutput<typeof FriendRequestReplyRecord>;

export const UserProfileRecord = record({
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
export type UserProfile = v.InferOutput<typeof UserProfileRecord>;

export const DMMessageRecord = record({
  id: id(),
  conversationId: text(),
  senderId: text(),
  senderName: text(),
  senderAvatarUrl: optionalText(),
  content: text(),
  createdAt: text(),
});
export type DMMessage = v.InferOutput<typeof DMMessageRecord>;
export const DM_MESSAGE_REPEATS = ['conversationId', 'senderId', 'senderName', 'senderAvatarUrl'] as const;

const DMParticipantRecord = record({ id: id(), displayName: text(), isOnline: optionalFlag() });

// A conversation always lists its participants, none when the web API left them out.
export const DMConversationRecord = record({
  id: id(),
  isGroup: optionalFlag(),
  title: optionalNullableText(),
  participants: listOf(DMParticipantRecord),
  recipient: optionalOrNull(FriendUserRecord),
  lastMessage: optionalOrNull(DMMessageRecord),
  unreadCount: optionalCount(),
  updatedAt: optionalText(),
});
export type DMConversation = v.InferOutput<typeof DMConversationRecord>;

export const ConversationReplyRecord = record({ conversationId: id() });
export type ConversationReply = v.InferOutput<typeof ConversationReplyRecord>;
