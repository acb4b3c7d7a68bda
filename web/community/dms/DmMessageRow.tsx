// What a direct message's row shows: the sender's avatar, name and time, with how its send went
// beside them (below the body on a continuation); the body an invite card or text, never HTML.
import { memo, type ReactNode } from 'react';
import { SendFailure } from '../../frame/ui/SendFailure';
import { UserAvatar } from '../../frame/people/UserAvatar';
import type { AppLocalState } from '../../frame/native/types';
import { ChatContent } from '../chat/render_chat_content';
import { MessageRow } from '../messages/MessageRow';
import { formatChatTime } from '../messages/message_time';
import type { DmMessage } from './dm_rules';
import { InviteCard } from './InviteCard';
import { parseInvite } from './invite_rules';

interface MessageContentProps {
  appStates: Record<string, AppLocalState>;
  copiedKey: string | null;
  onCopy: (key: string, text: string) => void;
  onJoinGame: (appId: string, sessionId: string | undefined) => void;
  onOpenTitle: (appId: string) => void;
}

const BODY = 'whitespace-pre-wrap break-words text-sm text-slate-200';

// The body: an invite card, or the text, a long one drawn in part until asked for whole.
function renderMessageContent(message: DmMessage, props: MessageContentProps): ReactNode {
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
  return (
    <MessageRow testId="dm-message" message={message} continuation={continuation} canDelete={canDelete} onDelete={onDelete}
      avatar={<UserAvatar src={message.senderAvatarUrl} name={message.senderName} size="lg" />}
      heading={
        <>
          <span className="text-sm font-semibold text-white" data-testid="dm-sender">{message.senderName}</span>
          <span className="text-[11px] text-slate-500">{formatChatTime(message.createdAt)}</span>
          {message.isSending && <span className="text-[11px] italic text-slate-500">sending...</span>}
          {failure}
        </>
      }
      body={renderMessageContent(message, props)}
      footer={
        continuation && (
          <>
            {message.isSending && <p className="text-[11px] italic text-slate-500">sending...</p>}
            {failure && <p>{failure}</p>}
          </>
        )
      }
    />
  );
});
