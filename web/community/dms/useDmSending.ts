// What one writes in the open conversation: a message from the composer, one that failed sent
// again, one's own message deleted, and a game invite from the composer's picker.
import { useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { withCause } from '../../frame/api/failures';
import type { Activity, CurrentUser } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { useLatestCallback } from '../../frame/ui/useLatestCallback';
import type { ConfirmedSend } from '../messages/Composer';
import type { MessageStream } from '../messages/useMessageStream';
import { useMessageSending, type SendingAdapter } from '../messages/useMessageSending';
import { failedWithText, pendingDm, withLastMessage, type DmMessage } from './dm_rules';
import { inviteText } from './invite_rules';
import { conversationOf } from './useConversationStream';
import type { useSocialData } from './useSocialData';

export interface DmSendingInput {
  selectedId: string | null;
  currentUser: CurrentUser | null;
  currentActivity: Activity | null;
  stream: MessageStream<DmMessage>;
  social: ReturnType<typeof useSocialData>;
  // Tells in the open conversation why an invite did not go.
  setChatNotice: (notice: string | null) => void;
}

export function useDmSending({ selectedId, currentUser, currentActivity, stream, social, setChatNotice }: DmSendingInput) {
  // The text of the latest confirmed send, for the composer that still holds it.
  const [confirmed, setConfirmed] = useState<ConfirmedSend | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  // The composer's text while the friends view hides the composer.
  const draft = useRef('');
  const selectedRef = useRef(selectedId);
  selectedRef.current = selectedId;

  // The composer keeps its text until the send is confirmed (and is emptied then if it still
  // holds that text). The same text sent again after it failed is that message again, not a
  // second copy.
  const adapter: SendingAdapter<DmMessage> = {
    pending: (conversationId, content) => pendingDm({ conversationId, user: currentUser, content, now: new Date() }),
    sameAs: failedWithText,
    deliver: (conversationId, entry) => apiClient.sendDMMessage(conversationId, String(entry.content ?? '')),
    onSent: (conversationId, sent, text) => {
      social.setConversations((list) => withLastMessage(list, conversationId, sent));
      setConfirmed((previous) => ({ streamId: conversationId, text, seq: (previous?.seq ?? 0) + 1 }));
      // A composer hidden meanwhile (the friends view) starts again from the kept copy.
      if (draft.current.trim() === text) draft.current = '';
    },
    // A message that never reached the web API only leaves the list; a sent one is deleted there.
    forget: (id, entry) => {
      if (entry?.error || entry?.isSending) return;
      void apiClient.deleteDMMessage(id);
    },
    streamOf: conversationOf,
    failureLog: 'Failed to send DM message:',
  };
  const sending = useMessageSending(selectedId, stream, adapter);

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
    sendMessage: sending.send,
    retryMessage: sending.retry,
    deleteMessage: sending.remove,
    // Only the open conversation's confirmation reaches its composer.
    confirmed: confirmed && confirmed.streamId === selectedId ? confirmed : null,
    sendInFlight: sending.sending,
    pickerOpen,
    onTogglePicker,
    onInvite,
    draft,
  };
}
