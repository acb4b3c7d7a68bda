// One message: a group's first message with its author, badge and time; a continuation with
// only its body. The body is always text, a long one drawn in part until asked for whole. The gap above a group's first message is the
// windowed list's (MessageWindow), so that it is part of the row's measured height.
import { memo } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { SendFailure } from '../../frame/ui/SendFailure';
import { UserAvatar } from '../../frame/people/UserAvatar';
import { clockText, formatChatTime, roleBadge } from './chat_rules';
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
  const created = new Date(message.createdAt);
  return (
    <div className={`group relative flex gap-3 rounded-md px-4 hover:bg-slate-800/30 ${continuation ? 'py-0.5' : 'py-1'}`} data-testid="chat-message" data-message-id={message.id}>
      <div className="w-10 shrink-0">
        {continuation ? (
          <span className="invisible block pt-1 text-center text-[10px] text-slate-500 group-hover:visible">{Number.isNaN(created.getTime()) ? '' : clockText(created)}</span>
        ) : (
          <button type="button" title={profileTitle} onClick={() => onOpenProfile(message)}>
            <UserAvatar src={message.userAvatarUrl} name={message.userName} role={message.userRole} size="lg" title={profileTitle} />
          </button>
        )}
      </div>
      <div className="min-w-0 flex-1">
        {!continuation && (
          <div className="flex flex-wrap items-baseline gap-2">
            <button type="button" title={profileTitle} className={`text-sm font-semibold hover:underline ${badge.nameClass}`} onClick={() => onOpenProfile(message)}>
              {message.userName}
            </button>
            <span className={`rounded border px-1.5 py-px text-[9px] font-bold tracking-wide ${badge.badgeClass}`}>{badge.label}</span>
            <span className="text-[11px] text-slate-500">{formatChatTime(message.createdAt)}</span>
          </div>
        )}
        <ChatContent
          content={String(message.content ?? '')}
          messageId={message.id}
          list="chat"
          copiedKey={copiedKey}
          onCopy={onCopy}
          className="whitespace-pre-wrap break-words text-sm text-slate-200"
          testId="message-body"
        />
        {message.isSending && <p className="text-[11px] italic text-slate-500">Sending...</p>}
        {message.error && <SendFailure block text={message.error} onRetry={onRetry ? () => onRetry(message.id) : undefined} />}
      </div>
      {canDelete && (
        <button
          type="button"
          title="Delete message"
          aria-label="Delete message"
          className="absolute right-3 top-1 rounded p-1 text-slate-500 opacity-0 hover:bg-red-500/15 hover:text-red-400 focus:opacity-100 group-hover:opacity-100"
          onClick={() => onDelete(message.id)}
        >
          <Icon name="trash" className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
});
