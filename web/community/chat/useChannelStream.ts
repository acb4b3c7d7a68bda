// The open channel's message stream and what the user writes in it. A channel's messages come
// from the web API, a long first page with its last rows first; the client keeps on this machine
// the last ones and those that could not be sent, which stand in when the first page fails and
// come back, marked, when the channel opens again.
import { apiClient } from '../../frame/api/client';
import { isUnsentChatId, UnsentMessageFailure } from '../../frame/api/chat';
import type { CatalogApp } from '../../frame/catalog/types';
import type { CurrentUser } from '../../frame/api/types';
import { CHAT_MESSAGE_REPEATS } from '../../frame/api/records_social';
import { useMessageSending, type SendingAdapter } from '../messages/useMessageSending';
import { useMessageStream, type MessageSource, type PaneScroll } from '../messages/useMessageStream';
import { CHAT_MESSAGE_POLL_MS, keptAsShown, pendingMessage } from './chat_rules';
import type { ChatMessage } from './chat_types';

const channelOf = (message: ChatMessage) => message.channelId;

const CHANNEL_SOURCE: MessageSource<ChatMessage> = {
  pollMs: CHAT_MESSAGE_POLL_MS,
  streamOf: channelOf,
  read: (channelId, after, signal, onFirstRows) => apiClient.getChatMessages(channelId, after, { strict: true, signal, onFirstRows }),
  // The client keeps a message that could not be sent, and forgets it once it went or is
  // discarded; the stream only reads them.
  unsent: {
    of: (channelId) => keptAsShown(apiClient.unsentChatMessages(channelId)),
    keep: () => undefined,
    drop: () => undefined,
  },
  opening: 'keeps-previous',
  standIn: (channelId) => keptAsShown(apiClient.keptChatMessages(channelId)),
  pollScroll: 'instant',
  repeats: CHAT_MESSAGE_REPEATS,
  logs: { firstPage: 'Error loading initial messages:', reload: 'Failed to load chat messages:' },
};

export function useChannelStream(channelId: string | null, scroll: PaneScroll, app: CatalogApp, currentUser: CurrentUser | null) {
  const stream = useMessageStream(channelId, scroll, CHANNEL_SOURCE);
  const adapter: SendingAdapter<ChatMessage> = {
    pending: (id, content) => pendingMessage({ channelId: id, app, user: currentUser, content, now: new Date() }),
    // A kept message sent again replaces its kept copy.
    deliver: (id, entry) => apiClient.sendChatMessage(id, app.id, String(entry.content ?? ''), isUnsentChatId(entry.id) ? entry.id : null),
    keptId: (error, entry) => (error instanceof UnsentMessageFailure ? error.kept.id : entry.id),
    // A message that never reached the web API leaves this machine's copy; only a sent one is
    // deleted on the web API.
    forget: (id, entry) => {
      if (isUnsentChatId(id)) {
        if (entry) apiClient.discardUnsentChatMessage(entry.channelId, id);
        return;
      }
      if (entry?.error) return;
      void apiClient.deleteChatMessage(id);
    },
    streamOf: channelOf,
    failureLog: 'Failed to send message:',
  };
  const sending = useMessageSending(channelId, stream, adapter);
  return { stream, sending };
}
