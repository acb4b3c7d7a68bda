// The chat's rules: who may do what, which channel is open, how the message stream grows, and
// how messages, members and times are shown.
import { isUnsentChatId } from '../../frame/api/chat';
import type { CatalogApp } from '../../frame/catalog/types';
import type { ChatChannel, ChatMember, CurrentUser } from '../../frame/api/types';
import { appendTo, idsOf, withIds } from '../../frame/lists/appended';
import type { ChatMessage } from './chat_types';

export const CHAT_CHANNEL_POLL_MS = 6_000;
export const CHAT_MESSAGE_POLL_MS = 2_500;
// Messages of one author closer together than this share one header.
export const GROUP_WINDOW_MS = 300_000;
export const MESSAGE_LIMIT_HINT = 2_000;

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

// The list once the send's outcome is known. A poll may already have fetched the sent message
// (the cursor does not move past it on send), so the pending entry then simply goes.
// Chat and direct messages share these three rules; any record with an id and a creation time
// flows through them.
interface StreamEntry {
  id: string;
  createdAt?: string;
  isSending?: boolean;
  error?: string;
}

export function settleSend<T extends StreamEntry>(list: T[], tempId: string, sent: T | null): T[] {
  if (sent === null) return settleFailure(list, tempId, tempId, 'Failed to send');
  if (list.some((message) => message.id === sent.id)) return list.filter((message) => message.id !== tempId);
  return list.map((message) => (message.id === tempId ? { ...sent, isSending: false } : message));
}

// A send that was not confirmed: the entry keeps its place and its text, takes the id it is now
// known by (the copy kept on this machine), and says why.
export function settleFailure<T extends StreamEntry>(list: T[], tempId: string, keptId: string, error: string): T[] {
  return list.map((message) => (message.id === tempId ? { ...message, id: keptId, isSending: false, error } : message));
}

// An entry that failed goes again: it shows as on its way until the outcome is known.
export function resending<T extends StreamEntry>(list: T[], id: string): T[] {
  return list.map((message) => (message.id === id ? { ...message, isSending: true, error: undefined } : message));
}

// A channel's or a conversation's first page, taken into the list the view holds: it replaces
// what was shown (another channel's messages, or this one's from before), except the user's own
// entries made since (a send on its way, confirmed or failed while the page loaded), which it does
// not hold yet and which stay after it; then the entries that could not be sent before, which
// the page never holds.
export function withFirstPage<T extends StreamEntry>(list: T[], reply: T[], ownSince: (entry: T) => boolean, unsent: T[] = []): PollMerge<T> {
  const page = firstLoad(reply);
  const held = new Set(page.list.map((message) => message.id));
  const out = [...page.list];
  for (const entry of [...list.filter(ownSince), ...unsent]) {
    if (held.has(entry.id)) continue;
    held.add(entry.id);
    out.push(entry);
  }
  return { list: withIds(out, held), cursor: page.cursor };
}

export interface PollMerge<T extends StreamEntry = ChatMessage> {
  list: T[];
  // The new cursor, or null when it stays.
  cursor: string | null;
}

// Appends the entries of a poll reply that the list does not hold yet, in reply order. The
// cursor only ever follows records the web API returned, so a page clock ahead of the server's
// can never hide other people's messages.
export function mergePollReply<T extends StreamEntry>(list: T[], reply: T[]): PollMerge<T> {
  if (reply.length === 0) return { list, cursor: null };
  // The list's ids are kept with it and carried over as it grows: a poll of a long channel looks
  // its few records up rather than going through the whole list.
  const held = idsOf(list);
  const taken = new Set<string>();
  const fresh: T[] = [];
  for (const message of reply) {
    if (held.has(message.id) || taken.has(message.id)) continue;
    taken.add(message.id);
    fresh.push(message);
  }
  if (fresh.length === 0) return { list, cursor: null };
  return { list: appendTo(list, fresh), cursor: fresh[fresh.length - 1].createdAt ?? null };
}

// The first load's list without repeated ids, and its cursor.
export function firstLoad<T extends StreamEntry>(reply: T[]): PollMerge<T> {
  const merged = mergePollReply<T>([], reply);
  return { list: merged.list, cursor: reply.length > 0 ? (reply[reply.length - 1].createdAt ?? null) : null };
}

// The mark of a kept message that never reached the web API, once the cause is no longer known
// (the channel opened again).
export const NOT_SENT_MARK = 'Failed to send';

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

export const CHAT_ROLE_BADGES: Record<'admin' | 'developer' | 'playtester', RoleBadge> = {
  admin: { label: 'ORVEL MANAGER', nameClass: 'text-red-400', badgeClass: 'border-red-500/40 bg-red-500/15 text-red-300' },
  developer: { label: 'DEV', nameClass: 'text-purple-400', badgeClass: 'border-purple-500/40 bg-purple-500/15 text-purple-300' },
  playtester: { label: 'TESTER', nameClass: 'text-blue-400', badgeClass: 'border-blue-500/40 bg-blue-500/15 text-blue-300' },
};

export function roleBadge(role: unknown): RoleBadge {
  return role === 'admin' || role === 'developer' ? CHAT_ROLE_BADGES[role] : CHAT_ROLE_BADGES.playtester;
}

// The locale's formats, made once each: every drawn row of a long list shows a time, and a date
// method with options builds a new format at each call.
const formats = new Map<string, Intl.DateTimeFormat>();
function format(kind: 'clock' | 'day', locale: string | undefined): Intl.DateTimeFormat {
  const key = `${kind} ${locale ?? ''}`;
  let made = formats.get(key);
  if (!made) {
    made = new Intl.DateTimeFormat(locale, kind === 'clock' ? { hour: '2-digit', minute: '2-digit' } : { month: 'short', day: 'numeric' });
    formats.set(key, made);
  }
  return made;
}

export function clockText(date: Date, locale?: string): string {
  return format('clock', locale).format(date);
}

// "Today at 14:05", else "Mar 3 at 14:05"; an unreadable value gives an empty text.
export function formatChatTime(iso: string, now: Date = new Date(), locale?: string): string {
  const date = new Date(iso);
  if (typeof iso !== 'string' || Number.isNaN(date.getTime())) return '';
  const sameDay = date.getFullYear() === now.getFullYear() && date.getMonth() === now.getMonth() && date.getDate() === now.getDate();
  const time = clockText(date, locale);
  if (sameDay) return `Today at ${time}`;
  return `${format('day', locale).format(date)} at ${time}`;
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
