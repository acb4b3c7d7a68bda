// What the profile dialog says about a member: role, status, dates and balance.
import type { Activity, FriendsReply } from '../api/types';
import { MAINTAINER_NAME } from '../shell/shell_settings';
import { countText } from '../ui/locale_text';

export type Role = 'admin' | 'developer' | 'playtester';

export interface Member {
  id: string;
  displayName: string;
  role?: string;
  email?: string;
  avatarUrl?: string;
  createdAt?: string;
  tovrenBucks?: number;
  isOnline?: boolean;
  activity?: Activity | null;
  lastSeenAt?: string;
  [key: string]: unknown;
}

export interface FetchedProfile {
  avatarUrl?: string;
  email?: string;
  displayName?: string;
  createdAt?: string;
  tovrenBucks?: number;
  isOnline?: boolean;
  activity?: Activity | null;
  bio?: string;
  [key: string]: unknown;
}

export const ROLE_BADGES: Record<Role, { label: string; banner: string; badge: string }> = {
  admin: { label: 'Orvel Manager', banner: 'from-rose-600 via-red-700 to-amber-800', badge: 'bg-rose-500/20 text-rose-300 border-rose-500/40' },
  developer: { label: 'Developer', banner: 'from-indigo-600 via-purple-700 to-pink-800', badge: 'bg-purple-500/20 text-purple-300 border-purple-500/40' },
  playtester: { label: 'Playtester', banner: 'from-blue-600 via-indigo-700 to-cyan-800', badge: 'bg-blue-500/20 text-blue-300 border-blue-500/40' },
};

function asRole(role: unknown): Role | null {
  return role === 'admin' || role === 'developer' || role === 'playtester' ? role : null;
}

function matchesMaintainer(member: Member, profile: FetchedProfile | null, maintainer = MAINTAINER_NAME): boolean {
  const texts = [member.email, member.displayName, profile?.email, profile?.displayName];
  return texts.some((text) => typeof text === 'string' && text.toLowerCase().includes(maintainer));
}

export function shownRole(member: Member, profile: FetchedProfile | null, maintainer = MAINTAINER_NAME): { role: Role; label: string } {
  const own = asRole(member.role);
  const isMaintainer = matchesMaintainer(member, profile, maintainer);
  let role: Role = own ?? 'playtester';
  if (isMaintainer && (own === null || own === 'playtester')) role = 'admin';
  const label = role === 'admin' || isMaintainer ? ROLE_BADGES.admin.label : ROLE_BADGES[role].label;
  return { role, label };
}

const MINUTE = 60_000;

export function lastSeenText(lastSeenAt: string | null | undefined, now: Date, locale?: string): string {
  try {
    if (!lastSeenAt) return 'Offline';
    const seen = new Date(lastSeenAt.endsWith('Z') ? lastSeenAt : `${lastSeenAt}Z`);
    const elapsed = now.getTime() - seen.getTime();
    if (Number.isNaN(elapsed)) return 'Offline';
    const minutes = Math.floor(elapsed / MINUTE);
    const hours = Math.floor(minutes / 60);
    const days = Math.floor(hours / 24);
    if (minutes < 5) return 'Active just now';
    if (minutes < 60) return `Active ${minutes}m ago`;
    if (hours < 24) return `Active ${hours}h ago`;
    if (days === 1) return 'Active yesterday';
    return `Last seen ${seen.toLocaleDateString(locale, { month: 'short', day: 'numeric' })}`;
  } catch {
    return 'Offline';
  }
}

export function memberSinceText(createdAt: string | null | undefined, locale?: string): string {
  if (!createdAt) return 'Early Member';
  const date = new Date(createdAt);
  if (Number.isNaN(date.getTime())) return 'Early Member';
  return date.toLocaleDateString(locale, { month: 'long', year: 'numeric' });
}

export function bucksText(bucks: unknown, locale?: string): string {
  return typeof bucks === 'number' && Number.isFinite(bucks) ? `${countText(bucks, locale)} Bucks` : '—';
}

export function activityLine(isOnline: boolean, activity: Activity | null | undefined): string {
  if (!isOnline) return 'Currently not active in launcher';
  if (!activity) return 'Active in Community';
  return `${activity.type === 'developing' ? '🛠️' : '🎮'} ${activity.text}`;
}

export type Relation =
  | { kind: 'self' }
  | { kind: 'friends' }
  | { kind: 'pending_outgoing' }
  | { kind: 'pending_incoming'; friendshipId: string }
  | { kind: 'none' };

export function relationTo(memberId: string, selfId: string | null, friends: FriendsReply | null): Relation {
  if (selfId !== null && selfId === memberId) return { kind: 'self' };
  if (!friends) return { kind: 'none' };
  const has = (list: FriendsReply['friends']) => list.find((entry) => entry.user.id === memberId);
  if (has(friends.friends)) return { kind: 'friends' };
  if (has(friends.outgoing)) return { kind: 'pending_outgoing' };
  const incoming = has(friends.incoming);
  if (incoming) return { kind: 'pending_incoming', friendshipId: incoming.friendshipId };
  return { kind: 'none' };
}
