// The direct messages' rules: who is online and joinable, what the conversation list and the
// chat header say, the texts that name a conversation, and one's own message on its way.
import { isGameInviteText } from '../../frame/presence/game_invite';
import type {
  Activity,
  CurrentUser,
  DMConversation,
  DMMessage,
  FriendEntry,
  FriendsReply,
  FriendUser,
} from '../../frame/api/types';
import { reconcileList } from '../../frame/lists/list_merge';
import { cutLongText } from '../../frame/ui/long_text';
import { ownName } from '../chat/chat_rules';

export const DM_MESSAGE_POLL_MS = 2_500;
export const SOCIAL_RELOAD_MS = 15_000;
export const COMPOSER_MAX_PX = 140;

// Two fields live only in the page: a message of one's own on its way, and why it did not go.
export interface DmMessage extends DMMessage {
  isSending?: boolean;
  error?: string;
}

export type FriendsTab = 'online' | 'all' | 'pending' | 'add_friend';

export const EMPTY_FRIENDS: FriendsReply = { friends: [], incoming: [], outgoing: [] };

const byFriendship = (entry: FriendEntry) => entry.friendshipId;

// A reload's friends and requests taken into those the view holds: unchanged entries stay the
// same records, and with nothing changed the view keeps what it has.
export function mergeFriends(previous: FriendsReply, next: FriendsReply): FriendsReply {
  const friends = reconcileList(previous.friends, next.friends, byFriendship);
  const incoming = reconcileList(previous.incoming, next.incoming, byFriendship);
  const outgoing = reconcileList(previous.outgoing, next.outgoing, byFriendship);
  if (friends === previous.friends && incoming === previous.incoming && outgoing === previous.outgoing) return previous;
  return { friends, incoming, outgoing };
}

export function onlineFriends(data: FriendsReply): FriendEntry[] {
  return data.friends.filter((entry) => entry.user.isOnline === true);
}

// Friends whose name or address holds the search text, ignoring case, leaving out those given.
export function matchingFriends(friends: FriendEntry[], search: string, excludeIds: ReadonlySet<string> = new Set()): FriendEntry[] {
  const needle = search.toLowerCase();
  return friends.filter((entry) => {
    if (excludeIds.has(entry.user.id)) return false;
    const name = entry.user.displayName.toLowerCase();
    const email = (entry.user.email ?? '').toLowerCase();
    return name.includes(needle) || email.includes(needle);
  });
}

// Ticking adds at the end and unticking removes, so the order is the order of the ticks.
export function toggleSelection(selection: string[], id: string): string[] {
  return selection.includes(id) ? selection.filter((entry) => entry !== id) : [...selection, id];
}

export interface ActivityLine {
  text: string;
  tone: 'developing' | 'playing';
}

export function activityLine(activity: Activity | null | undefined): ActivityLine | null {
  if (!activity) return null;
  return activity.type === 'developing' ? { text: `🛠️ ${activity.text}`, tone: 'developing' } : { text: `🎮 ${activity.text}`, tone: 'playing' };
}

export interface JoinAction {
  label: string;
  tooltip: string;
  appId: string;
  sessionId?: string;
}

// A friend who plays a known title can be joined; with a session they are joined directly.
export function joinAction(user: FriendUser): JoinAction | null {
  const activity = user.activity;
  if (!activity || activity.type !== 'playing' || !activity.appId) return null;
  const sessionId = activity.sessionId || undefined;
  return sessionId
    ? { label: 'Join Session', tooltip: `Directly join ${user.displayName}'s EOS session in ${activity.text}`, appId: activity.appId, sessionId }
    : { label: 'Join', tooltip: `Join ${user.displayName} in ${activity.text}`, appId: activity.appId };
}

// A one-line preview shows the start of a long message only (a line of megabytes is laid out
// whole even where it is cut off from view).
function contentPreview(content: string): string {
  return isGameInviteText(content) ? '🎮 Game Invite' : cutLongText(content).shown;
}

export function groupName(conversation: Pick<DMConversation, 'title'> | null | undefined): string {
  return conversation?.title || 'Group Chat';
}

// The second line of a conversation in the list.
export function conversationPreview(conversation: DMConversation): { text: string; activity: ActivityLine | null } {
  const last = conversation.lastMessage;
  if (conversation.isGroup) {
    if (!last) return { text: `${conversation.participants.length} members`, activity: null };
    return { text: `${last.senderName}: ${contentPreview(last.content)}`, activity: null };
  }
  const recipient = conversation.recipient;
  const line = recipient?.isOnline ? activityLine(recipient.activity) : null;
  if (line) return { text: line.text, activity: line };
  if (last) return { text: contentPreview(last.content), activity: null };
  return { text: 'Started a conversation', activity: null };
}

// "<n> members • <k> online • " and the first three names.
export function groupMembersLine(conversation: DMConversation): string {
  const participants = conversation.participants;
  const online = participants.filter((person) => person.isOnline === true).length;
  const names = participants.slice(0, 3).map((person) => person.displayName).join(', ');
  return `${participants.length} members • ${online} online • ${names}${participants.length > 3 ? '...' : ''}`;
}

export function recipientName(conversation: DMConversation | null | undefined, fallback = 'friend'): string {
  return conversation?.recipient?.displayName || fallback;
}

export function composerPlaceholder(conversation: DMConversation | null | undefined): string {
  const target = conversation?.isGroup ? conversation.title || 'group' : `@${recipientName(conversation)}`;
  return `Message ${target}... (Enter to send, Shift+Enter for newline)`;
}

// The name the conversation recap is given.
export function summaryContextName(conversation: DMConversation): string {
  return conversation.isGroup ? groupName(conversation) : `@${recipientName(conversation, 'Friend')}`;
}

export function isContinuation(previous: DmMessage | undefined, message: DmMessage): boolean {
  return previous !== undefined && previous.senderId === message.senderId;
}

type Viewer = Pick<CurrentUser, 'id' | 'globalRole'> | null;

export function canDeleteDm(message: DmMessage, user: Viewer): boolean {
  if (!user || message.isSending) return false;
  return message.senderId === user.id || user.globalRole === 'admin';
}

export interface PendingDmInput {
  conversationId: string;
  user: (Pick<CurrentUser, 'id' | 'displayName' | 'email'> & { avatarUrl?: string | null }) | null;
  content: string;
  now: Date;
}

export function pendingDm({ conversationId, user, content, now }: PendingDmInput): DmMessage {
  return {
    id: `temp_${now.getTime()}`,
    conversationId,
    senderId: user?.id || 'you',
    senderName: ownName(user),
    senderAvatarUrl: user?.avatarUrl ?? undefined,
    content,
    createdAt: now.toISOString(),
    isSending: true,
  };
}

// After a send, the conversation's list entry shows it as the last message, in place.
export function withLastMessage(conversations: DMConversation[], conversationId: string, message: DMMessage): DMConversation[] {
  return conversations.map((conversation) => (conversation.id === conversationId ? { ...conversation, lastMessage: message, updatedAt: message.createdAt } : conversation));
}

// A message of this conversation that failed with exactly this text: sending the text again is
// sending that message again.
export function failedWithText(list: DmMessage[], conversationId: string, text: string): DmMessage | null {
  return list.find((message) => message.error && !message.isSending && message.conversationId === conversationId && message.content === text) ?? null;
}
