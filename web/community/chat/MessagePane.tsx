// The open channel's messages with the loading and welcome states, the end marker and the
// jump button. The messages are windowed (MessageWindow); each row is drawn again only when its
// own record or what it shows of the pane's state changes.
import { memo, useCallback, type MutableRefObject, type RefObject } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { LoadFailure, ReloadFailure } from '../../frame/ui/LoadFailure';
import { codeBlockOf } from './chat_content_rules';
import { continuesGroup } from './chat_rules';
import type { ChatMessage } from './chat_types';
import { MessageItem } from './MessageItem';
import { MessageWindow } from './MessageWindow';
import type { EndScroller } from './usePaneScroll';

export interface MessagePaneProps {
  loading: boolean;
  messages: ChatMessage[];
  channelName: string;
  appName: string;
  canDelete: (message: ChatMessage) => boolean;
  copiedKey: string | null;
  onCopy: (key: string, text: string) => void;
  onOpenProfile: (message: ChatMessage) => void;
  onDelete: (id: string) => void;
  // Sends a message that failed again.
  onRetry: (id: string) => void;
  // Why the channel's messages could not be loaded: in place of the welcome, or over the messages
  // kept.
  loadFailure: string | null;
  onRetryLoad: () => void;
  paneRef: RefObject<HTMLDivElement | null>;
  endRef: RefObject<HTMLDivElement | null>;
  listRef: MutableRefObject<EndScroller | null>;
  onScroll: () => void;
  showJump: boolean;
  onJump: () => void;
}

export const MessagePane = memo(function MessagePane(props: MessagePaneProps) {
  const { loading, messages, channelName, appName, canDelete, copiedKey, onCopy, onOpenProfile, onDelete, onRetry } = props;
  const renderRow = useCallback(
    (message: ChatMessage, continuation: boolean) => (
      <MessageItem
        message={message}
        continuation={continuation}
        canDelete={canDelete(message)}
        copiedKey={codeBlockOf(copiedKey, message.id) ? copiedKey : null}
        onCopy={onCopy}
        onOpenProfile={onOpenProfile}
        onDelete={onDelete}
        onRetry={onRetry}
      />
    ),
    [canDelete, copiedKey, onCopy, onOpenProfile, onDelete, onRetry],
  );

  let body;
  if (loading) {
    body = (
      <div className="flex h-full flex-col items-center justify-center gap-2 text-slate-400" role="status">
        <Icon name="loader" className="h-6 w-6 animate-spin text-indigo-300" />
        <p className="text-sm">{`Loading #${channelName} channel...`}</p>
      </div>
    );
  } else if (messages.length === 0 && props.loadFailure) {
    body = <LoadFailure text={props.loadFailure} onRetry={props.onRetryLoad} className="h-full justify-center" />;
  } else if (messages.length === 0) {
    body = (
      <div className="flex h-full flex-col items-center justify-center px-8 text-center">
        <p className="text-lg font-bold text-white">{`Welcome to #${channelName}!`}</p>
        <p className="mt-1 max-w-md text-sm text-slate-400">{`This is the start of the #${channelName} channel for ${appName}. Say hello and start the conversation!`}</p>
      </div>
    );
  } else {
    body = (
      <>
        <MessageWindow messages={messages} paneRef={props.paneRef} endRef={props.endRef} listRef={props.listRef} continues={continuesGroup} renderRow={renderRow} />
        <div ref={props.endRef} data-testid="messages-end" />
      </>
    );
  }
  return (
    <div className="relative min-h-0 flex-1">
      <div ref={props.paneRef} onScroll={props.onScroll} className="h-full overflow-y-auto py-3" data-testid="message-pane">
        {body}
      </div>
      {!loading && messages.length > 0 && props.loadFailure && (
        <div className="absolute inset-x-4 top-1 z-10">
          <ReloadFailure text={props.loadFailure} onRetry={props.onRetryLoad} />
        </div>
      )}
      {props.showJump && (
        <button
          type="button"
          title="Jump to recent messages"
          className="absolute bottom-3 right-6 flex items-center gap-1 rounded-full bg-indigo-600 px-3 py-1.5 text-xs font-semibold text-white shadow-lg hover:bg-indigo-500"
          onClick={props.onJump}
        >
          <Icon name="chevronDown" className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
});
