// One direct message: the sender's first message with avatar, name and time; a continuation
// with only its body. The body is an invite card or text, never HTML. The gap above a sender's
// first message is the windowed list's (MessageWindow), part of the row's measured height.
import { memo, type ReactNode } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { SendFailure } from '../../frame/ui/SendFailure';
import { UserAvatar } from '../../frame/people/UserAvatar';
import type { AppLocalState } from '../../frame/native/types';
import { clockText, formatChatTime } from '../chat/chat_rules';
import { ChatContent } from '../chat/render_chat_content';
import type { DmMessage } from './dm_rules';
import { InviteCard } from './InviteCard';
import { parseInvite } from './invite_rules';

export interface MessageContentProps {
  appStates: Record<string, AppLocalState>;
  copiedKey: string | null;
  onCopy: (key: string, text: string) => void;
  onJoinGame: (appId: string, sessionId: string | undefined) => void;
  onOpenTitle: (appId: string) => void;
}

const BODY = 'whitespace-pre-wrap break-words text-sm text-slate-200';

// The body: an invite card, or the text, a long one drawn in part until asked for whole.
export function renderMessageContent(message: DmMessage, props: MessageContentProps): ReactNode {
  const content = typeof message.content === 'string' ? message.content : '';
  const invite = parseInvite(content);
  if (invite) {
    return (
      <div className={BODY} data-testid="dm-body">
        <InviteCard invite={invite} appState={invite.appId === undefined ? undefined : props.appStates[invite.appId]} onJoin={props.onJoinGame} onOpenTitle={props.onOpenTitle} />
      </div>
    );
  }
  return <ChatContent content={content} messageId={message.id} list="dm" copiedKey={props.copiedKey} onCopy={props.onCopy} wrapCode className={BODY} testId="dm-body" />;
}

export interface DmMessageRowProps extends MessageContentProps {
  message: DmMessage;
  continuation: boolean;
  canDelete: boolean;
  onDelete: (id: string) => void;
  // Offered on a message that failed to send.
  onRetry?: (id: string) => void;
}

export const DmMessageRow = memo(function DmMessageRow(props: DmMessageRowProps) {
  const { message, continuation, canDelete, onDelete, onRetry } = props;
  const failure = message.error ? <SendFailure text={message.error} onRetry={onRetry ? () => onRetry(message.id) : undefined} /> : null;
  const created = new Date(message.createdAt);
  return (
    <div className={`group relative flex gap-3 rounded-md px-4 hover:bg-slate-800/30 ${continuation ? 'py-0.5' : 'py-1'}`} data-testid="dm-message" data-message-id={message.id}>
      <div className="w-10 shrink-0">
        {continuation ? (
          <span className="invisible block pt-1 text-center text-[10px] text-slate-500 group-hover:visible">{Number.isNaN(created.getTime()) ? '' : clockText(created)}</span>
        ) : (
          <UserAvatar src={message.senderAvatarUrl} name={message.senderName} size="lg" />
        )}
      </div>
      <div className="min-w-0 flex-1">
        {!continuation && (
          <div className="flex flex-wrap items-baseline gap-2">
            <span className="text-sm font-semibold text-white" data-testid="dm-sender">{message.senderName}</span>
            <span className="text-[11px] text-slate-500">{formatChatTime(message.createdAt)}</span>
            {message.isSending && <span className="text-[11px] italic text-slate-500">sending...</span>}
            {failure}
          </div>
        )}
        {renderMessageContent(message, props)}
        {continuation && message.isSending && <p className="text-[11px] italic text-slate-500">sending...</p>}
        {continuation && failure && <p>{failure}</p>}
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
