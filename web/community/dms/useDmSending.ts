// What one writes in the open conversation: a message from the composer, one that failed sent
// again, one's own message deleted, and a game invite from the composer's picker.
import { useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { withCause } from '../../frame/api/failures';
import type { Activity, CurrentUser } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { useLatestCallback } from '../../frame/ui/useLatestCallback';
import { failedWithText, pendingDm, withLastMessage, type DmMessage } from './dm_rules';
import type { ConfirmedSend } from './DmComposer';
import { inviteText } from './invite_rules';
import type { useConversation } from './useConversation';
import type { useSocialData } from './useSocialData';

export interface DmSendingInput {
  selectedId: string | null;
  currentUser: CurrentUser | null;
  currentActivity: Activity | null;
  stream: ReturnType<typeof useConversation>;
  social: ReturnType<typeof useSocialData>;
  // Tells in the open conversation why an invite did not go.
  setChatNotice: (notice: string | null) => void;
}

export function useDmSending({ selectedId, currentUser, currentActivity, stream, social, setChatNotice }: DmSendingInput) {
  const [sendInFlight, setSendInFlight] = useState(false);
  // The text of the latest confirmed send, for the composer that still holds it.
  const [confirmed, setConfirmed] = useState<ConfirmedSend | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  const sending = useRef(false);
  // The composer's text while the friends view hides the composer.
  const draft = useRef('');
  const selectedRef = useRef(selectedId);
  selectedRef.current = selectedId;

  // One message on its way at a time: a new one from the composer, or one that failed, again.
  // Only the web API's confirmation makes it sent (and empties the composer if it still holds
  // that text); otherwise the entry keeps its text and place, marked with why, and can go again.
  const deliver = (conversationId: string, entry: DmMessage) => {
    sending.current = true;
    setSendInFlight(true);
    const text = String(entry.content ?? '');
    void (async () => {
      try {
        const sent = await apiClient.sendDMMessage(conversationId, text);
        stream.settle(conversationId, entry.id, sent);
        social.setConversations((list) => withLastMessage(list, conversationId, sent));
        setConfirmed((previous) => ({ conversationId, text, seq: (previous?.seq ?? 0) + 1 }));
        // A composer hidden meanwhile (the friends view) starts again from the kept copy.
        if (draft.current.trim() === text) draft.current = '';
      } catch (error) {
        console.error('Failed to send DM message:', error);
        stream.fail(conversationId, entry.id, entry, withCause('Failed to send', error));
      } finally {
        sending.current = false;
        setSendInFlight(false);
      }
    })();
  };

  // The composer keeps its text until the send is confirmed. The same text sent again after it
  // failed is that message again, not a second copy.
  const sendMessage = useLatestCallback((raw: string): boolean => {
    const text = raw.trim();
    if (text === '' || !selectedId || sending.current) return false;
    const conversationId = selectedId;
    const failed = failedWithText(stream.messages, conversationId, text);
    if (failed) {
      stream.resend(failed.id);
      deliver(conversationId, failed);
      return true;
    }
    const pending = pendingDm({ conversationId, user: currentUser, content: text, now: new Date() });
    stream.append(pending);
    deliver(conversationId, pending);
    return true;
  });

  const retryMessage = useLatestCallback((id: string) => {
    const entry = stream.find(id);
    if (!entry?.error || !selectedId || sending.current) return;
    stream.resend(id);
    deliver(String(entry.conversationId || selectedId), entry);
  });

  // A message that never reached the web API only leaves the list; a sent one is deleted there.
  const deleteMessage = useLatestCallback((id: string) => {
    const entry = stream.find(id);
    stream.remove(id);
    if (entry?.error || entry?.isSending) return;
    void apiClient.deleteDMMessage(id);
  });

  const sendInvite = async (app: CatalogApp) => {
    if (!selectedId) return;
    const conversationId = selectedId;
    setPickerOpen(false);
    setChatNotice(null);
    try {
      await apiClient.sendDMMessage(conversationId, inviteText(app, currentActivity));
    } catch (error) {
      if (selectedRef.current === conversationId) setChatNotice(withCause('Failed to send game invite', error));
      return;
    }
    await stream.refetch(conversationId);
  };

  // Of constant identity, so that the composer and the rows stay as drawn.
  const onTogglePicker = useLatestCallback(() => setPickerOpen((open) => !open));
  const onInvite = useLatestCallback((app: CatalogApp) => void sendInvite(app));

  return {
    sendMessage,
    retryMessage,
    deleteMessage,
    // Only the open conversation's confirmation reaches its composer.
    confirmed: confirmed && confirmed.conversationId === selectedId ? confirmed : null,
    sendInFlight,
    pickerOpen,
    onTogglePicker,
    onInvite,
    draft,
  };
}
