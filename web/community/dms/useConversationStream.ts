// The open conversation's message stream. A conversation's messages come from the web API a page
// at a time; those not (yet) confirmed sent stay with their conversation while the view is open:
// a switch or a new first page brings them back, marked.
import { useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { DM_MESSAGE_REPEATS } from '../../frame/api/records_social';
import { unsentInView } from '../messages/unsent_in_view';
import { useMessageStream, type MessageSource, type PaneScroll } from '../messages/useMessageStream';
import { DM_MESSAGE_POLL_MS, type DmMessage } from './dm_rules';

const PAGE_SIZE = 50;

export const conversationOf = (message: DmMessage) => String(message.conversationId);

function conversationSource(): MessageSource<DmMessage> {
  return {
    pollMs: DM_MESSAGE_POLL_MS,
    streamOf: conversationOf,
    read: (conversationId, after, signal) => apiClient.getDMMessages(conversationId, after, PAGE_SIZE, { strict: true, signal }),
    unsent: unsentInView((entry, conversationId) => ({ ...entry, conversationId })),
    opening: 'shows-unsent',
    pollScroll: 'smooth',
    repeats: DM_MESSAGE_REPEATS,
    logs: { firstPage: 'Failed to load initial DM messages:', reload: 'Failed to load DM messages:' },
  };
}

export function useConversationStream(conversationId: string | null, scroll: PaneScroll) {
  const [source] = useState(conversationSource);
  return useMessageStream(conversationId, scroll, source);
}
