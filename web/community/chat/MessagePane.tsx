// The open channel's messages with the loading and welcome states, the end marker and the
// jump button.
import type { RefObject } from 'react';
import { Icon } from '../../frame';
import { continuesGroup } from './chat_rules';
import type { ChatMessage } from './chat_types';
import { MessageItem } from './MessageItem';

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
  paneRef: RefObject<HTMLDivElement | null>;
  endRef: RefObject<HTMLDivElement | null>;
  onScroll: () => void;
  showJump: boolean;
  onJump: () => void;
}

export function MessagePane(props: MessagePaneProps) {
  const { loading, messages, channelName, appName } = props;
  let body;
  if (loading) {
    body = (
      <div className="flex h-full flex-col items-center justify-center gap-2 text-slate-400" role="status">
        <Icon name="loader" className="h-6 w-6 animate-spin text-indigo-300" />
        <p className="text-sm">{`Loading #${channelName} channel...`}</p>
      </div>
    );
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
        {messages.map((message, index) => (
          <MessageItem
            key={message.id}
            message={message}
            continuation={continuesGroup(messages[index - 1], message)}
            canDelete={props.canDelete(message)}
            copiedKey={props.copiedKey}
            onCopy={props.onCopy}
            onOpenProfile={props.onOpenProfile}
            onDelete={props.onDelete}
          />
        ))}
        <div ref={props.endRef} data-testid="messages-end" />
      </>
    );
  }
  return (
    <div className="relative min-h-0 flex-1">
      <div ref={props.paneRef} onScroll={props.onScroll} className="h-full overflow-y-auto py-3" data-testid="message-pane">
        {body}
      </div>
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
}
