// The friends view's actions: a friend request by address, accepting, declining or cancelling a
// request, removing a friend, and opening the conversation with a friend (from the list, or from
// a profile's or a title's "message" action). Each reloads the lists once the web API agreed; a
// failure is told in the friends view.
import { useEffect, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { userMessage, withCause } from '../../frame/api/failures';
import type { ReplyScope } from '../../frame/replies/reply_scope';
import { useLatestCallback } from '../../frame/ui/useLatestCallback';
import type { AddFriendStatus } from './FriendsPanel';
import type { useSocialData } from './useSocialData';

export interface FriendActionsInput {
  userId: string | null;
  targetRecipientId: string | null;
  onClearTargetRecipient: () => void;
  social: ReturnType<typeof useSocialData>;
  selection: ReplyScope<string | null>;
  openConversation: (conversationId: string) => void;
}

export function useFriendActions({ userId, targetRecipientId, onClearTargetRecipient, social, selection, openConversation }: FriendActionsInput) {
  const [addEmail, setAddEmail] = useState('');
  const [addStatus, setAddStatus] = useState<AddFriendStatus>({ type: 'none', message: '' });
  const [respondingId, setRespondingId] = useState<string | null>(null);
  // Why the latest action of the friends view failed.
  const [notice, setNotice] = useState<string | null>(null);

  // A profile's or a title's "message" action opens the conversation with that user.
  useEffect(() => {
    if (!targetRecipientId || !userId) return;
    let live = true;
    const ticket = selection.begin('open');
    void (async () => {
      try {
        const reply = await apiClient.getOrCreateDMConversation(targetRecipientId);
        await social.reload();
        if (!live || !ticket.current()) return;
        openConversation(String(reply.conversationId));
        onClearTargetRecipient();
      } catch (error) {
        console.error('Failed to open DM with target user:', error);
        if (live && ticket.current()) setNotice(withCause('Failed to open conversation', error));
      }
    })();
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [targetRecipientId, userId]);

  const messageFriend = async (friendId: string) => {
    const ticket = selection.begin('open');
    setNotice(null);
    try {
      const reply = await apiClient.getOrCreateDMConversation(friendId);
      await social.reload();
      if (ticket.current()) openConversation(String(reply.conversationId));
    } catch (error) {
      if (ticket.current()) setNotice(withCause('Failed to open conversation', error));
    }
  };

  const sendFriendRequest = async () => {
    const email = addEmail.trim();
    if (email === '') return;
    setAddStatus({ type: 'none', message: '' });
    try {
      const reply = await apiClient.sendFriendRequest({ email });
      setAddStatus({ type: 'success', message: reply.accepted === true ? `You are now friends with ${email}!` : `Friend request sent to ${email}!` });
      setAddEmail('');
      await social.reload();
    } catch (error) {
      setAddStatus({ type: 'error', message: userMessage(error, 'Failed to send friend request') });
    }
  };

  const respond = async (friendshipId: string, action: 'accept' | 'decline', marksRow: boolean) => {
    if (marksRow) setRespondingId(friendshipId);
    setNotice(null);
    try {
      await apiClient.respondToFriendRequest(friendshipId, action);
      await social.reload();
    } catch (error) {
      setNotice(withCause('Action failed', error));
    } finally {
      if (marksRow) setRespondingId(null);
    }
  };

  const removeFriend = async (friendshipId: string) => {
    if (!window.confirm('Are you sure you want to remove this friend?')) return;
    setNotice(null);
    try {
      await apiClient.removeFriend(friendshipId);
      await social.reload();
    } catch (error) {
      setNotice(withCause('Failed to remove friend', error));
    }
  };

  // Of constant identity, so that the friend rows stay as drawn.
  const onSendRequest = useLatestCallback(() => void sendFriendRequest());
  const onRespond = useLatestCallback((id: string, action: 'accept' | 'decline') => void respond(id, action, true));
  const onCancelRequest = useLatestCallback((id: string) => void respond(id, 'decline', false));
  const onRemove = useLatestCallback((id: string) => void removeFriend(id));
  const onMessage = useLatestCallback((id: string) => void messageFriend(id));

  return { addEmail, setAddEmail, addStatus, respondingId, notice, setNotice, onSendRequest, onRespond, onCancelRequest, onRemove, onMessage };
}
