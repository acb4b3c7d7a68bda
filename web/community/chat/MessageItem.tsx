// What a channel's message row shows: the author's avatar and name (each opening the profile),
// the role badge and the time; the body as text (a long one drawn in part until asked for
// whole); below it how its send went, on every row, as a channel groups by author and time.
import { memo } from 'react';
import { SendFailure } from '../../frame/ui/SendFailure';
import { UserAvatar } from '../../frame/people/UserAvatar';
import { MessageRow } from '../messages/MessageRow';
import { formatChatTime } from '../messages/message_time';
import { roleBadge } from './chat_rules';
import type { ChatMessage } from './chat_types';
import { ChatContent } from './render_chat_content';

export interface MessageItemProps {
  message: ChatMessage;
  continuation: boolean;
  canDelete: boolean;
  copiedKey: string | null;
  onCopy: (key: string, text: string) => void;
  onOpenProfile: (message: ChatMessage) => void;
  onDelete: (id: string) => void;
  // Offered on a message that failed to send.
  onRetry?: (id: string) => void;
}

export const MessageItem = memo(function MessageItem({ message, continuation, canDelete, copiedKey, onCopy, onOpenProfile, onDelete, onRetry }: MessageItemProps) {
  const badge = roleBadge(message.userRole);
  const profileTitle = `View ${message.userName}'s profile`;
  return (
    <MessageRow testId="chat-message" message={message} continuation={continuation} canDelete={canDelete} onDelete={onDelete}
      avatar={
        <button type="button" title={profileTitle} onClick={() => onOpenProfile(message)}>
          <UserAvatar src={message.userAvatarUrl} name={message.userName} role={message.userRole} size="lg" title={profileTitle} />
        </button>
      }
      heading={
        <>
          <button type="button" title={profileTitle} className={`text-sm font-semibold hover:underline ${badge.nameClass}`} onClick={() => onOpenProfile(message)}>
            {message.userName}
          </button>
          <span className={`rounded border px-1.5 py-px text-[9px] font-bold tracking-wide ${badge.badgeClass}`}>{badge.label}</span>
          <span className="text-[11px] text-slate-500">{formatChatTime(message.createdAt)}</span>
        </>
      }
      body={
        <ChatContent
          content={String(message.content ?? '')}
          messageId={message.id}
          list="chat"
          copiedKey={copiedKey}
          onCopy={onCopy}
          className="whitespace-pre-wrap break-words text-sm text-slate-200"
          testId="message-body"
        />
      }
      footer={
        <>
          {message.isSending && <p className="text-[11px] italic text-slate-500">Sending...</p>}
          {message.error && <SendFailure block text={message.error} onRetry={onRetry ? () => onRetry(message.id) : undefined} />}
        </>
      }
    />
  );
});
