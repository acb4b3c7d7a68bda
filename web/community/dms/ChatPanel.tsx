// The message side of the view: header, the open conversation's messages with their empty
// state and the jump back to the newest, and the composer. The messages are windowed
// (MessageWindow); a row is drawn again only when its record or what it shows changes.
import { useCallback, type MutableRefObject } from 'react';
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import { LoadFailure, ReloadFailure } from '../../frame/ui/LoadFailure';
import type { AppLocalState } from '../../frame/native/types';
import type { CurrentUser, DMConversation } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { codeBlockOf } from '../chat/chat_content_rules';
import { MessageWindow } from '../chat/MessageWindow';
import type { usePaneScroll } from '../chat/usePaneScroll';
import { ChatHeader, type ChatHeaderProps } from './ChatHeader';
import { Composer, type ConfirmedSend } from '../messages/Composer';
import { DmMessageRow } from './DmMessageRow';
import { canDeleteDm, COMPOSER_MAX_PX, groupName, isContinuation, recipientName, type DmMessage } from './dm_rules';
import { InvitePicker } from './InvitePicker';

export interface ChatPanelProps {
  conversation: DMConversation | null;
  messages: DmMessage[];
  loading: boolean;
  scroll: ReturnType<typeof usePaneScroll>;
  header: Omit<ChatHeaderProps, 'conversation' | 'hasMessages'>;
  viewer: CurrentUser | null;
  appStates: Record<string, AppLocalState>;
  copiedKey: string | null;
  onCopy: (key: string, text: string) => void;
  onJoinGame: (appId: string, sessionId: string | undefined) => void;
  onOpenTitle: (appId: string) => void;
  onDelete: (id: string) => void;
  // Sends a message that failed again.
  onRetry: (id: string) => void;
  // Why the conversation's messages could not be loaded: in place of the empty state, or above
  // the messages kept.
  loadFailure: string | null;
  onRetryLoad: () => void;
  // Why the latest action in this conversation (an invite, a rename, leaving) failed.
  notice?: string | null;
  composer: ConversationComposerProps;
}

interface ConversationComposerProps {
  // Starts sending the text; true when it went. The box keeps the text until the send is
  // confirmed (`confirmed`), so a failed one loses nothing.
  onSend: (text: string) => boolean;
  confirmed: ConfirmedSend | null;
  sending: boolean;
  placeholder: string;
  pickerOpen: boolean;
  onTogglePicker: () => void;
  apps: CatalogApp[];
  appStates: Record<string, AppLocalState>;
  onInvite: (app: CatalogApp) => void;
  draft: MutableRefObject<string>;
}

// The box of a conversation, with the invite button and its picker.
function ConversationComposer(props: ConversationComposerProps) {
  return (
    <Composer
      onSend={props.onSend}
      sending={props.sending}
      placeholder={props.placeholder}
      draft={props.draft}
      emptying={{ when: 'confirmed', confirmed: props.confirmed }}
      maxHeightPx={COMPOSER_MAX_PX}
      autoFocus
      above={props.pickerOpen && <InvitePicker apps={props.apps} appStates={props.appStates} onPick={props.onInvite} onClose={props.onTogglePicker} />}
      tools={
        <button type="button" title="Send Game Invite" aria-label="Send Game Invite" onClick={props.onTogglePicker} className={`rounded-lg p-2 ${props.pickerOpen ? 'bg-indigo-600 text-white' : 'text-slate-400 hover:bg-slate-800 hover:text-white'}`}>
          <Icon name="gamepad" className="h-4 w-4" />
        </button>
      }
    />
  );
}

function EmptyState({ conversation }: { conversation: DMConversation | null }) {
  if (conversation?.isGroup) {
    return (
      <div className="px-6 py-10 text-center">
        <h3 className="text-lg font-bold text-white">{`Welcome to ${groupName(conversation)}!`}</h3>
        <p className="mt-1 text-sm text-slate-400">{`This is the start of the ${conversation.title || 'group chat'}. Send a message or invite everyone to play a game!`}</p>
      </div>
    );
  }
  return (
    <div className="px-6 py-10 text-center">
      <h3 className="text-lg font-bold text-white">This is the start of your direct message history</h3>
      <p className="mt-1 text-sm text-slate-400">{`Say hello to ${recipientName(conversation)}! Messages are private between you two.`}</p>
    </div>
  );
}

export function ChatPanel(props: ChatPanelProps) {
  const { conversation, messages, scroll, viewer, appStates, copiedKey, onCopy, onJoinGame, onOpenTitle, onDelete, onRetry } = props;
  const renderRow = useCallback(
    (message: DmMessage, continuation: boolean) => (
      <DmMessageRow
        message={message}
        continuation={continuation}
        canDelete={canDeleteDm(message, viewer)}
        appStates={appStates}
        copiedKey={codeBlockOf(copiedKey, message.id) ? copiedKey : null}
        onCopy={onCopy}
        onJoinGame={onJoinGame}
        onOpenTitle={onOpenTitle}
        onDelete={onDelete}
        onRetry={onRetry}
      />
    ),
    [viewer, appStates, copiedKey, onCopy, onJoinGame, onOpenTitle, onDelete, onRetry],
  );
  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="chat-panel">
      <ChatHeader conversation={conversation} hasMessages={messages.length > 0} {...props.header} />
      {!props.loading && messages.length > 0 && props.loadFailure && <ReloadFailure text={props.loadFailure} onRetry={props.onRetryLoad} />}
      <div className="relative min-h-0 flex-1">
        <div ref={scroll.paneRef} onScroll={scroll.onScroll} className="h-full overflow-y-auto py-2" data-testid="dm-pane">
          {props.loading ? (
            <div className="flex justify-center py-10 text-slate-500" data-testid="messages-loading">
              <Icon name="loader" className="h-6 w-6 animate-spin" />
            </div>
          ) : messages.length === 0 && props.loadFailure ? (
            <LoadFailure text={props.loadFailure} onRetry={props.onRetryLoad} className="py-10" />
          ) : messages.length === 0 ? (
            <EmptyState conversation={conversation} />
          ) : (
            <MessageWindow messages={messages} paneRef={scroll.paneRef} endRef={scroll.endRef} listRef={scroll.listRef} continues={isContinuation} renderRow={renderRow} />
          )}
          <div ref={scroll.endRef} />
        </div>
        {scroll.showJump && (
          <button type="button" onClick={() => scroll.scrollToEnd(true)} className="absolute bottom-3 left-1/2 -translate-x-1/2 rounded-full bg-indigo-600 px-4 py-1.5 text-xs font-semibold text-white shadow-lg hover:bg-indigo-500">
            Jump to present
          </button>
        )}
      </div>
      <ErrorLine text={props.notice} className="mx-4 mb-2" />
      {/* A box of its own for each conversation, which takes the focus as the conversation opens. */}
      <ConversationComposer key={props.conversation?.id ?? ''} {...props.composer} />
    </div>
  );
}
