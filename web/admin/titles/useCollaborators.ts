// The collaborators of the title in the editor: loading, granting and revoking access, with the
// panel's message that goes after a while.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { messageOrFallback } from '../../frame/auth/auth_rules';
import { useReplyScope } from '../../frame/replies/useReplyScope';

export interface TitleCollaborator {
  userId: string;
  displayName: string;
  email?: string;
  avatarUrl?: string;
  accessLevel: string;
  isOwner?: boolean;
  [key: string]: unknown;
}

export interface PanelMessage {
  text: string;
  type: 'success' | 'error';
}

const GRANT_MESSAGE_MS = 5_000;
const REVOKE_MESSAGE_MS = 3_000;

export const ACCESS_LEVELS: { value: string; label: string }[] = [
  { value: 'playtester', label: 'Playtester (Can Play)' },
  { value: 'developer', label: 'Developer (Dev Tools)' },
  { value: 'admin', label: 'Co-Admin (Full Control)' },
];

export function useCollaborators() {
  const [collaborators, setCollaborators] = useState<TitleCollaborator[]>([]);
  const [loading, setLoading] = useState(false);
  const [inviteText, setInviteText] = useState('');
  const [inviteLevel, setInviteLevel] = useState('playtester');
  const [inviting, setInviting] = useState(false);
  const [message, setMessage] = useState<PanelMessage | null>(null);
  // The panel is on one title (null: none). Only the load started last for it may fill the
  // list, and a grant or revoke that answers after the editor moved on leaves the list and
  // the message of the title now shown alone.
  const scope = useReplyScope<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const clearMessageLater = (ms: number) => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setMessage(null), ms);
  };

  // Moving to another title empties the panel at once: the previous title's list must not be
  // shown, nor acted on, under the new one.
  const moveTo = useCallback(
    (appId: string | null) => {
      if (scope.holds(appId)) return;
      scope.select(appId);
      setCollaborators([]);
      setInviting(false);
      setMessage(null);
    },
    [scope],
  );

  const load = useCallback(
    async (appId: string) => {
      if (!appId) return;
      moveTo(appId);
      const ticket = scope.begin('load');
      setLoading(true);
      let list: TitleCollaborator[] = [];
      try {
        list = (await apiClient.getAppAccess(appId)) as TitleCollaborator[];
      } catch {
        // Shown as an empty list.
      }
      if (!ticket.current()) return;
      setCollaborators(list);
      setLoading(false);
    },
    [scope, moveTo],
  );

  const clear = useCallback(() => {
    moveTo(null);
    scope.renew();
    setLoading(false);
  }, [scope, moveTo]);

  const grant = async (appId: string) => {
    const emailOrId = inviteText.trim();
    if (!appId || !emailOrId) return;
    const ticket = scope.begin();
    setInviting(true);
    let text: PanelMessage;
    try {
      const reply = await apiClient.addAppAccess(appId, emailOrId, inviteLevel);
      const collaborator = reply?.collaborator as { displayName?: unknown } | undefined;
      const name = typeof collaborator?.displayName === 'string' && collaborator.displayName ? collaborator.displayName : emailOrId;
      text = { text: `Access granted to ${name}! Notification sent.`, type: 'success' };
      if (ticket.current()) {
        setInviteText('');
        void load(appId);
      }
    } catch (error) {
      text = { text: messageOrFallback(error, 'Failed to grant access'), type: 'error' };
    }
    if (!ticket.current()) return;
    setMessage(text);
    setInviting(false);
    clearMessageLater(GRANT_MESSAGE_MS);
  };

  const revoke = async (appId: string, userId: string) => {
    // The listed users are the panel's title's; they are never revoked under another id.
    if (!scope.holds(appId)) return;
    if (!window.confirm('Are you sure you want to revoke access for this user?')) return;
    const ticket = scope.begin();
    let text: PanelMessage;
    try {
      await apiClient.removeAppAccess(appId, userId);
      if (ticket.current()) setCollaborators((list) => list.filter((entry) => entry.userId !== userId));
      text = { text: 'Access revoked successfully', type: 'success' };
    } catch (error) {
      text = { text: messageOrFallback(error, 'Failed to revoke access'), type: 'error' };
    }
    if (!ticket.current()) return;
    setMessage(text);
    clearMessageLater(REVOKE_MESSAGE_MS);
  };

  return { collaborators, loading, inviteText, setInviteText, inviteLevel, setInviteLevel, inviting, message, load, clear, grant, revoke };
}

export type CollaboratorsState = ReturnType<typeof useCollaborators>;
