// The chat's rules: who may do what, which channel is open, what a channel keeps of its unsent
// messages, and how messages and members are shown.
import { isUnsentChatId } from '../../frame/api/chat';
import type { CatalogApp } from '../../frame/catalog/types';
import type { ChatChannel, ChatMember, CurrentUser } from '../../frame/api/types';
import type { ChatMessage } from './chat_types';

export const CHAT_CHANNEL_POLL_MS = 6_000;
export const CHAT_MESSAGE_POLL_MS = 2_500;
// Messages of one author closer together than this share one header.
const GROUP_WINDOW_MS = 300_000;

type Viewer = Pick<CurrentUser, 'id' | 'globalRole'> | null;
type TitleAccess = Pick<CatalogApp, 'userAccessLevel'>;

const MANAGING_LEVELS = new Set(['developer', 'admin']);

// Who may create channels and manage polls. The web API decides what it accepts.
export function canManageChat(user: Viewer, app: TitleAccess): boolean {
  return user?.globalRole === 'admin' || MANAGING_LEVELS.has(app.userAccessLevel);
}

// Only one's own messages, or every message for a global administrator.
export function canDeleteMessage(message: Pick<ChatMessage, 'userId'>, user: Viewer): boolean {
  if (!user) return false;
  return message.userId === user.id || user.globalRole === 'admin';
}

export function authorRole(user: Viewer, app: TitleAccess): 'admin' | 'developer' | 'playtester' {
  if (user?.globalRole === 'admin') return 'admin';
  if (MANAGING_LEVELS.has(app.userAccessLevel)) return 'developer';
  return 'playtester';
}

function emailName(email: string | undefined): string {
  return email?.includes('@') ? email.split('@')[0] : (email ?? '');
}

// The name a message of the user carries, and the footer shows.
export function ownName(user: Pick<CurrentUser, 'displayName' | 'email'> | null): string {
  return user?.displayName || emailName(user?.email) || 'You';
}

export function isTextChannel(channel: ChatChannel): boolean {
  return channel.channelType === undefined || channel.channelType === null || channel.channelType === 'text';
}

export function isVoiceChannel(channel: ChatChannel): boolean {
  return channel.channelType === 'voice';
}

// Where a fresh list opens: its first text channel, else its first channel.
export function firstChannelId(channels: ChatChannel[]): string | null {
  return (channels.find(isTextChannel) ?? channels[0])?.id ?? null;
}

// The channel the header, placeholder and texts name.
export function activeTextChannel(channels: ChatChannel[], activeId: string | null): ChatChannel | null {
  const text = channels.filter(isTextChannel);
  return text.find((channel) => channel.id === activeId) ?? text[0] ?? channels[0] ?? null;
}

export function channelLabel(channel: ChatChannel | null): string {
  return channel?.name || 'general';
}

export interface PendingMessageInput {
  channelId: string;
  app: Pick<CatalogApp, 'id' | 'userAccessLevel'>;
  user: (Pick<CurrentUser, 'id' | 'globalRole' | 'displayName' | 'email'> & { avatarUrl?: string | null }) | null;
  content: string;
  now: Date;
}

export function pendingMessage({ channelId, app, user, content, now }: PendingMessageInput): ChatMessage {
  return {
    id: `temp_${now.getTime()}`,
    channelId,
    appId: app.id,
    userId: user?.id || 'unknown',
    userName: ownName(user),
    userRole: authorRole(user, app),
    userAvatarUrl: user?.avatarUrl ?? undefined,
    content,
    createdAt: now.toISOString(),
    isSending: true,
  };
}

// The mark of a kept message that never reached the web API, once the cause is no longer known
// (the channel opened again).
const NOT_SENT_MARK = 'Failed to send';

// The channel's messages kept on this machine as the view shows them: those that never reached
// the web API marked as not sent.
export function keptAsShown(kept: ChatMessage[]): ChatMessage[] {
  return kept.map((message) => (isUnsentChatId(message.id) ? { ...message, isSending: false, error: NOT_SENT_MARK } : message));
}

// A record's time, read once: a long channel asks for it at every change of its list.
const stamps = new WeakMap<object, number>();
function stampOf(message: ChatMessage): number {
  let stamp = stamps.get(message);
  if (stamp === undefined) {
    stamp = Date.parse(message.createdAt);
    stamps.set(message, stamp);
  }
  return stamp;
}

// Does this message continue the group of the one before it?
export function continuesGroup(previous: ChatMessage | undefined, message: ChatMessage): boolean {
  if (!previous || previous.userId !== message.userId) return false;
  const gap = Math.abs(stampOf(message) - stampOf(previous));
  return gap < GROUP_WINDOW_MS;
}

export interface RoleBadge {
  label: string;
  nameClass: string;
  badgeClass: string;
}

const CHAT_ROLE_BADGES: Record<'admin' | 'developer' | 'playtester', RoleBadge> = {
  admin: { label: 'ORVEL MANAGER', nameClass: 'text-red-400', badgeClass: 'border-red-500/40 bg-red-500/15 text-red-300' },
  developer: { label: 'DEV', nameClass: 'text-purple-400', badgeClass: 'border-purple-500/40 bg-purple-500/15 text-purple-300' },
  playtester: { label: 'TESTER', nameClass: 'text-blue-400', badgeClass: 'border-blue-500/40 bg-blue-500/15 text-blue-300' },
};

export function roleBadge(role: unknown): RoleBadge {
  return role === 'admin' || role === 'developer' ? CHAT_ROLE_BADGES[role] : CHAT_ROLE_BADGES.playtester;
}

export interface MemberGroup {
  role: 'admin' | 'developer' | 'playtester';
  heading: string;
  members: ChatMember[];
}

const GROUP_HEADINGS: [MemberGroup['role'], string][] = [
  ['admin', 'Orvel Management'],
  ['developer', 'Developers'],
  ['playtester', 'Playtesters'],
];

// The three role groups that have members: online first, then by name in locale order.
export function memberGroups(members: ChatMember[]): MemberGroup[] {
  const groups: MemberGroup[] = [];
  for (const [role, title] of GROUP_HEADINGS) {
    const list = members
      .filter((member) => member.role === role)
      .sort((a, b) => Number(b.isOnline) - Number(a.isOnline) || a.displayName.localeCompare(b.displayName));
    if (list.length > 0) groups.push({ role, heading: `${title} — ${list.length}`, members: list });
  }
  return groups;
}

export function activityText(member: ChatMember): string | null {
  if (!member.isOnline || !member.activity || !member.activity.text) return null;
  return `${member.activity.type === 'developing' ? '🛠️' : '🎮'} ${member.activity.text}`;
}

// The member the profile dialog shows for a message's author.
export function authorAsMember(message: ChatMessage, members: ChatMember[]) {
  const known = members.find((member) => member.id === message.userId);
  if (known) return { id: known.id, displayName: known.displayName, role: known.role, avatarUrl: known.avatarUrl };
  return { id: message.userId, displayName: message.userName, role: message.userRole, avatarUrl: message.userAvatarUrl };
}

export function capitalised(text: string | undefined): string {
  return text ? text.charAt(0).toUpperCase() + text.slice(1) : '';
}

export function footerInitial(user: Pick<CurrentUser, 'displayName' | 'email'>): string {
  return (user.displayName || user.email || '?').charAt(0).toUpperCase();
}

export function footerName(user: Pick<CurrentUser, 'displayName' | 'email'>): string {
  return user.displayName || emailName(user.email);
}
