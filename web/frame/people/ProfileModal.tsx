// One member's profile: role, status, balance and about text, with the friend and message
// actions, and for the signed-in user their own avatar change.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../api/client';
import type { CurrentUser, FriendsReply } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { Backdrop } from '../ui/Backdrop';
import { Icon } from '../ui/Icon';
import { messageOrFallback } from '../auth/auth_rules';
import { useReplyScope } from '../replies/useReplyScope';
import { BucksIcon } from './BucksIcon';
import { UserAvatar } from './UserAvatar';
import { resizeAvatarImage } from './avatar_resize';
import {
  activityLine,
  bucksText,
  lastSeenText,
  memberSinceText,
  relationTo,
  ROLE_BADGES,
  shownRole,
  type FetchedProfile,
  type Member,
  type Relation,
} from './profile_rules';

export interface ProfileModalProps {
  isOpen: boolean;
  onClose: () => void;
  member: Member | null;
  currentUser: CurrentUser | null;
  app?: CatalogApp | null;
  onOpenDM?: (memberId: string) => void;
  onFriendRequestSent?: () => void;
  onUpdateCurrentUser?: (user: CurrentUser) => void;
}

type Notice = { kind: 'success' | 'error'; text: string } | null;

export function ProfileModal({ isOpen, onClose, member, currentUser, app, onOpenDM, onFriendRequestSent, onUpdateCurrentUser }: ProfileModalProps) {
  const [profile, setProfile] = useState<FetchedProfile | null>(null);
  const [relation, setRelation] = useState<Relation>({ kind: 'none' });
  const [notice, setNotice] = useState<Notice>(null);
  const [uploading, setUploading] = useState(false);
  const [sending, setSending] = useState(false);
  const [accepting, setAccepting] = useState(false);
  const [, setRevision] = useState(0);
  const picker = useRef<HTMLInputElement>(null);
  const memberId = member?.id;
  const selfId = currentUser?.id ?? null;
  // A friend action's answer is for the member (and account) it was made from.
  const scope = useReplyScope(`${memberId ?? ''}\n${selfId ?? ''}`);

  useEffect(() => {
    setProfile(null);
    setNotice(null);
    if (!isOpen || !memberId) return;
    let live = true;
    setRelation(selfId === memberId ? { kind: 'self' } : { kind: 'none' });
    const profileAsk = apiClient.getUserProfile(memberId).catch(() => null);
    const friendsAsk: Promise<FriendsReply | null> = currentUser ? apiClient.getFriends().catch(() => null) : Promise.resolve(null);
    Promise.all([profileAsk, friendsAsk])
      .then(([fetched, friends]) => {
        if (!live) return;
        if (fetched) setProfile(fetched as FetchedProfile);
        setRelation(relationTo(memberId, selfId, friends));
      })
      .catch((error: unknown) => console.error('Error loading user profile popup data:', error));
    return () => {
      live = false;
    };
    // The account record itself changes with every balance update; only its id matters here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isOpen, memberId, selfId]);

  if (!isOpen || !member) return null;

  const isSelf = relation.kind === 'self' || (selfId !== null && selfId === member.id);
  const { role, label } = shownRole(member, profile);
  const badge = ROLE_BADGES[role];
  const displayName = member.displayName;
  const avatarUrl = profile?.avatarUrl || member.avatarUrl || (isSelf ? currentUser?.avatarUrl : undefined);
  const isOnline = Boolean(member.isOnline ?? profile?.isOnline);
  const activity = member.activity ?? profile?.activity ?? null;
  const statusText = isOnline ? 'Online' : lastSeenText(member.lastSeenAt, new Date());
  const createdAt = profile?.createdAt ?? member.createdAt;
  const bucks = profile?.tovrenBucks ?? member.tovrenBucks;

  async function addFriend() {
    setNotice(null);
    if (!currentUser || !member) {
      setNotice({ kind: 'error', text: 'You must be logged in to send friend requests.' });
      return;
    }
    const ticket = scope.begin();
    setSending(true);
    try {
      const reply = await apiClient.sendFriendRequest({ userId: member.id });
      if (!ticket.current()) return;
      if (reply?.accepted === true) {
        setRelation({ kind: 'friends' });
        setNotice({ kind: 'success', text: `You are now friends with ${displayName}!` });
      } else {
        setRelation({ kind: 'pending_outgoing' });
        setNotice({ kind: 'success', text: `Friend request sent to ${displayName}!` });
      }
      onFriendRequestSent?.();
    } catch (error) {
      console.error('Failed to send friend request:', error);
      if (ticket.current()) setNotice({ kind: 'error', text: messageOrFallback(error, 'Failed to send friend request.') });
    } finally {
      setSending(false);
    }
  }

  async function acceptFriend() {
    if (relation.kind !== 'pending_incoming') return;
    setNotice(null);
    const ticket = scope.begin();
    setAccepting(true);
    try {
      await apiClient.respondToFriendRequest(relation.friendshipId, 'accept');
      if (!ticket.current()) return;
      setRelation({ kind: 'friends' });
      setNotice({ kind: 'success', text: `Accepted friend request from ${displayName}!` });
      onFriendRequestSent?.();
    } catch (error) {
      if (ticket.current()) setNotice({ kind: 'error', text: messageOrFallback(error, 'Failed to accept friend request.') });
    } finally {
      setAccepting(false);
    }
  }

  async function changeAvatar(file: File | undefined) {
    if (!file || !member) return;
    setNotice(null);
    setUploading(true);
    try {
      const resized = await resizeAvatarImage(file, 256, 0.85);
      const reply = await apiClient.uploadAvatar(resized.blob);
      setProfile((current) => ({ ...(current ?? {}), avatarUrl: reply.avatarUrl }));
      member.avatarUrl = reply.avatarUrl;
      setRevision((n) => n + 1);
      if (reply.user) onUpdateCurrentUser?.(reply.user);
      setNotice({ kind: 'success', text: `Avatar updated! (${Math.round(resized.sizeBytes / 1024)} KB auto-scaled)` });
    } catch (error) {
      console.error('Failed to upload avatar:', error);
      setNotice({ kind: 'error', text: messageOrFallback(error, 'Failed to upload avatar') });
    } finally {
      setUploading(false);
      if (picker.current) picker.current.value = '';
    }
  }

  async function removeAvatar() {
    if (!member) return;
    setNotice(null);
    setUploading(true);
    try {
      const reply = await apiClient.removeAvatar();
      setProfile((current) => {
        if (!current) return current;
        const { avatarUrl: _gone, ...rest } = current;
        return rest;
      });
      delete member.avatarUrl;
      setRevision((n) => n + 1);
      if (reply.user) onUpdateCurrentUser?.(reply.user);
      setNotice({ kind: 'success', text: 'Avatar removed.' });
    } catch (error) {
      console.error('Failed to remove avatar:', error);
      setNotice({ kind: 'error', text: messageOrFallback(error, 'Failed to remove avatar') });
    } finally {
      setUploading(false);
    }
  }

  const about = profile?.bio || `Community member and player for ${app?.name ?? 'indie games'}.`;

  return (
    <Backdrop label="Profile" onDismiss={onClose} widthClass="max-w-lg">
      <div className="overflow-hidden rounded-2xl border border-border bg-surface shadow-2xl">
        <div className={`relative h-24 bg-gradient-to-r ${badge.banner}`}>
          <button type="button" title="Close Profile" onClick={onClose} className="absolute right-3 top-3 rounded-full bg-black/40 p-1.5 text-white hover:bg-black/60">
            <Icon name="x" />
          </button>
        </div>
        <div className="relative px-6 pb-6">
          <div className="-mt-10 flex items-end gap-4">
            <div className="group relative">
              <UserAvatar src={avatarUrl} name={displayName} role={role} size="2xl" rounded="2xl" isOnline={isOnline} showPresence />
              {isSelf && (
                <button
                  type="button"
                  title="Click to upload/change avatar"
                  disabled={uploading}
                  onClick={() => picker.current?.click()}
                  className="absolute inset-0 flex items-center justify-center rounded-2xl bg-black/60 text-xs font-semibold text-white opacity-0 group-hover:opacity-100"
                >
                  {uploading ? <Icon name="loader" /> : 'Change'}
                </button>
              )}
              {isSelf && (
                <input ref={picker} type="file" accept="image/*" className="hidden" data-testid="avatar-picker" onChange={(e) => void changeAvatar(e.target.files?.[0])} />
              )}
            </div>
            <div className="min-w-0 flex-1 pb-1">
              <div className="flex items-center gap-2">
                <h2 className="truncate text-xl font-bold text-white">{displayName}</h2>
                {relation.kind === 'friends' && (
                  <span className="rounded-full bg-emerald-500/20 px-2 py-0.5 text-[10px] font-semibold text-emerald-300"> Friend</span>
                )}
              </div>
              <div className="mt-1 flex items-center gap-2 text-xs">
                <span className={`rounded-full border px-2 py-0.5 font-semibold ${badge.badge}`}>{label}</span>
                {app && (
                  <span className="text-slate-400">
                    {app.name} · {role}
                  </span>
                )}
              </div>
            </div>
            {isSelf && avatarUrl && (
              <button type="button" title="Remove Custom Avatar" disabled={uploading} onClick={() => void removeAvatar()} className="mb-1 text-xs text-slate-400 hover:text-red-300">
                Remove
              </button>
            )}
          </div>

          <div className="mt-5 grid grid-cols-2 gap-3 text-sm">
            <div className="rounded-xl border border-border bg-background/60 p-3">
              <div className="text-[10px] uppercase tracking-wider text-slate-500">Current Status</div>
              <div className={isOnline ? 'font-semibold text-emerald-400' : 'text-slate-300'}>{statusText}</div>
              <div className="mt-1 text-xs text-slate-400">{activityLine(isOnline, activity)}</div>
            </div>
            <div className="rounded-xl border border-border bg-background/60 p-3">
              <div className="text-[10px] uppercase tracking-wider text-slate-500">Member Since</div>
              <div className="text-slate-200">{memberSinceText(createdAt)}</div>
              <div className="mt-2 text-[10px] uppercase tracking-wider text-slate-500">Tovren Bucks</div>
              <div className="flex items-center gap-1 text-amber-300">
                <BucksIcon /> {bucksText(bucks)}
              </div>
            </div>
          </div>

          <div className="mt-4 rounded-xl border border-border bg-background/60 p-3 text-sm">
            <div className="text-[10px] uppercase tracking-wider text-slate-500">About</div>
            <p className="whitespace-pre-wrap text-slate-300">{about}</p>
            <div className="mt-2 text-xs text-emerald-400"> Live Avatars Active</div>
            <p className="mt-1 text-xs text-slate-500">
              {isSelf
                ? 'Hover over your avatar above to upload a custom image. It will be auto-scaled down and synced across chat and DMs.'
                : 'Custom user avatars are rendered across community chat, rosters, and direct messages.'}
            </p>
          </div>

          {notice && (
            <div role="status" className={`mt-4 rounded-lg border px-3 py-2 text-sm ${notice.kind === 'success' ? 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300' : 'border-red-500/40 bg-red-500/10 text-red-300'}`}>
              {notice.text}
            </div>
          )}

          <div className="mt-5 flex items-center justify-between gap-3">
            <div>
              {currentUser && !isSelf && onOpenDM && (
                <button
                  type="button"
                  title={`Send Direct Message to ${displayName}`}
                  onClick={() => {
                    onClose();
                    onOpenDM(member.id);
                  }}
                  className="flex items-center gap-2 rounded-lg border border-border px-3 py-2 text-sm text-slate-200 hover:bg-surfaceHover"
                >
                  <Icon name="message" /> Direct Message
                </button>
              )}
            </div>
            <div className="text-sm">
              {relation.kind === 'self' && <span className="text-slate-400">This is you</span>}
              {relation.kind === 'friends' && <span className="text-emerald-400">Friends</span>}
              {relation.kind === 'pending_outgoing' && <span className="text-slate-400">Friend Request Sent</span>}
              {relation.kind === 'pending_incoming' && (
                <button type="button" disabled={accepting} onClick={() => void acceptFriend()} className="flex items-center gap-2 rounded-lg bg-emerald-600 px-3 py-2 font-semibold text-white hover:bg-emerald-500 disabled:opacity-60">
                  {accepting && <Icon name="loader" />} Accept Friend Request
                </button>
              )}
              {relation.kind === 'none' && currentUser && !isSelf && (
                <button type="button" disabled={sending} onClick={() => void addFriend()} className="flex items-center gap-2 rounded-lg bg-primary px-3 py-2 font-semibold text-white hover:bg-primary-hover disabled:opacity-60">
                  {sending ? <Icon name="loader" /> : <Icon name="userPlus" />} Add Friend
                </button>
              )}
            </div>
          </div>
        </div>
      </div>
    </Backdrop>
  );
}
