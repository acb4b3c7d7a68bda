// The collaborators of the title in the editor: loading, granting and revoking access, with the
// panel's message that goes after a while.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { messageOrFallback } from '../../frame/auth/auth_rules';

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

export const GRANT_MESSAGE_MS = 5_000;
export const REVOKE_MESSAGE_MS = 3_000;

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
  // Only the load started last may fill the list: an earlier title's answer must not land on
  // the title now in the editor.
  const loadRun = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      loadRun.current += 1;
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const clearMessageLater = (ms: number) => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setMessage(null), ms);
  };

  const load = useCallback(async (appId: string) => {
    if (!appId) return;
    const run = ++loadRun.current;
    setLoading(true);
    let list: TitleCollaborator[] = [];
    try {
      list = (await apiClient.getAppAccess(appId)) as TitleCollaborator[];
    } catch {
      // Shown as an empty list.
    }
    if (run !== loadRun.current) return;
    setCollaborators(list);
    setLoading(false);
  }, []);

  const clear = useCallback(() => {
    loadRun.current += 1;
    setCollaborators([]);
    setLoading(false);
  }, []);

  const grant = async (appId: string) => {
    const emailOrId = inviteText.trim();
    if (!appId || !emailOrId) return;
    setInviting(true);
    try {
      const reply = await apiClient.addAppAccess(appId, emailOrId, inviteLevel);
      const collaborator = reply?.collaborator as { displayName?: unknown } | undefined;
      const name = typeof collaborator?.displayName === 'string' && collaborator.displayName ? collaborator.displayName : emailOrId;
      setMessage({ text: `Access granted to ${name}! Notification sent.`, type: 'success' });
      setInviteText('');
      void load(appId);
    } catch (error) {
      setMessage({ text: messageOrFallback(error, 'Failed to grant access'), type: 'error' });
    }
    setInviting(false);
    clearMessageLater(GRANT_MESSAGE_MS);
  };

  const revoke = async (appId: string, userId: string) => {
    if (!window.confirm('Are you sure you want to revoke access for this user?')) return;
    try {
      await apiClient.removeAppAccess(appId, userId);
      setCollaborators((list) => list.filter((entry) => entry.userId !== userId));
      setMessage({ text: 'Access revoked successfully', type: 'success' });
    } catch (error) {
      setMessage({ text: messageOrFallback(error, 'Failed to revoke access'), type: 'error' });
    }
    clearMessageLater(REVOKE_MESSAGE_MS);
  };

  return { collaborators, loading, inviteText, setInviteText, inviteLevel, setInviteLevel, inviting, message, load, clear, grant, revoke };
}

export type CollaboratorsState = ReturnType<typeof useCollaborators>;
