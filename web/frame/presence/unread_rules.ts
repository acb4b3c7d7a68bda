// Unread direct messages: the count the sidebar shows and the notifications that are due.
import type { DMConversation } from '../api/types';
import { isGameInviteText } from './game_invite';

export interface UnreadView {
  isDMsActive: boolean;
  targetRecipientId: string | null;
  hasFocus: boolean;
}

interface DueNotification {
  title: string;
  body: string;
}

export interface UnreadCheck {
  total: number;
  notifications: DueNotification[];
  lastSeen: Record<string, number>;
}

function conversationName(conversation: DMConversation): string {
  if (conversation.isGroup) return conversation.title || 'Group Chat';
  const recipient = conversation.recipient;
  return recipient?.displayName || recipient?.email || 'Direct Message';
}

function messageBody(content: string): string {
  if (isGameInviteText(content)) return '🎮 Sent a game invite';
  return content !== '' ? content : 'Sent you a message';
}

export function checkUnread(conversations: DMConversation[], lastSeen: Record<string, number>, view: UnreadView): UnreadCheck {
  const seen = { ...lastSeen };
  const notifications: DueNotification[] = [];
  let total = 0;
  for (const conversation of conversations) {
    const unread = conversation.unreadCount ?? 0;
    total += unread;
    const before = seen[conversation.id] ?? 0;
    const watching =
      view.isDMsActive && view.targetRecipientId != null && view.targetRecipientId === conversation.recipient?.id && view.hasFocus;
    if (unread > before && conversation.lastMessage && !watching) {
      const name = conversationName(conversation);
      const body = messageBody(conversation.lastMessage.content);
      const title = conversation.isGroup ? `${conversation.lastMessage.senderName} in ${name}` : `Message from ${name}`;
      notifications.push({ title, body });
    }
    seen[conversation.id] = unread;
  }
  return { total, notifications, lastSeen: seen };
}
