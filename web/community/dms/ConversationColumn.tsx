// The left column: the way back to the friends view, and every conversation with its unread
// count and a one-line preview.
import { memo } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { LoadFailure, ReloadFailure } from '../../frame/ui/LoadFailure';
import { UserAvatar } from '../../frame/people/UserAvatar';
import type { DMConversation } from '../../frame/api/types';
import { conversationPreview, groupName } from './dm_rules';
import { ActivityText } from './ActivityText';

export interface ConversationColumnProps {
  conversations: DMConversation[];
  loading: boolean;
  // Why the list could not be loaded: in place of the list while there is none to show, above it
  // otherwise.
  loadFailure?: string | null;
  onRetryLoad?: () => void;
  incomingCount: number;
  selectedId: string | null;
  chatShown: boolean;
  onFriends: () => void;
  onFindFriends: () => void;
  onCreateGroup: () => void;
  onOpen: (conversationId: string) => void;
}

function Unread({ count }: { count: number | undefined }) {
  if (typeof count !== 'number' || count <= 0) return null;
  return <span className="ml-auto rounded-full bg-blue-500 px-1.5 text-[10px] font-bold text-white" data-testid="conversation-unread">{count}</span>;
}

export const ConversationColumn = memo(function ConversationColumn(props: ConversationColumnProps) {
  const { conversations } = props;
  const entryClass = (id: string) =>
    `flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-left ${props.chatShown && props.selectedId === id ? 'bg-slate-700/70' : 'hover:bg-slate-800/60'}`;
  return (
    <aside className="flex w-64 shrink-0 flex-col border-r border-slate-800 bg-slate-950/40" data-testid="conversation-column">
      <div className="p-2">
        <button type="button" onClick={props.onFriends} className="flex w-full items-center gap-2 rounded-lg px-3 py-2 text-sm font-semibold text-slate-200 hover:bg-slate-800">
          <Icon name="users" className="h-4 w-4" />
          Friends
          {props.incomingCount > 0 && <span className="ml-auto rounded-full bg-red-500 px-1.5 text-[10px] font-bold text-white" data-testid="incoming-badge">{props.incomingCount}</span>}
        </button>
      </div>
      <div className="flex items-center justify-between px-4 pb-1 pt-2 text-[11px] font-bold uppercase tracking-wide text-slate-500">
        <span>Direct Messages</span>
        <span className="flex items-center gap-2">
          <button type="button" title="Create Group Chat" aria-label="Create Group Chat" onClick={props.onCreateGroup} className="rounded p-0.5 hover:bg-slate-800 hover:text-white">
            <Icon name="plus" className="h-3.5 w-3.5" />
          </button>
          <span>{conversations.length}</span>
        </span>
      </div>
      {!props.loading && conversations.length > 0 && props.loadFailure && <ReloadFailure text={props.loadFailure} onRetry={() => props.onRetryLoad?.()} />}
      <div className="flex-1 overflow-y-auto px-2 pb-2">
        {props.loading ? (
          <div className="flex justify-center py-6 text-slate-500" data-testid="conversations-loading">
            <Icon name="loader" className="h-5 w-5 animate-spin" />
          </div>
        ) : conversations.length === 0 && props.loadFailure ? (
          <LoadFailure text={props.loadFailure} onRetry={() => props.onRetryLoad?.()} retryLabel="Retry" className="px-2 py-4" />
        ) : conversations.length === 0 ? (
          <div className="px-2 py-4 text-xs text-slate-500">
            <p>No direct messages yet.</p>
            <button type="button" onClick={props.onFindFriends} className="mt-1 text-indigo-400 hover:underline">
              Find friends to chat
            </button>
          </div>
        ) : (
          conversations.map((conversation) => {
            const preview = conversationPreview(conversation);
            if (conversation.isGroup) {
              const online = conversation.participants.filter((person) => person.isOnline === true).length;
              return (
                <button key={conversation.id} type="button" onClick={() => props.onOpen(conversation.id)} className={entryClass(conversation.id)} data-testid="conversation-entry" data-conversation-id={conversation.id}>
                  <span className="relative flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-indigo-600/40 text-indigo-200" title={online > 0 ? `${online} online` : undefined}>
                    <Icon name="users" className="h-3.5 w-3.5" />
                    {online > 0 && <span className="absolute -bottom-0.5 -right-0.5 h-2 w-2 rounded-full border border-slate-950 bg-emerald-400" />}
                  </span>
                  <span className="min-w-0 flex-1">
                    <span className="flex items-center gap-1">
                      <span className="truncate text-sm text-slate-100">{groupName(conversation)}</span>
                      <Unread count={conversation.unreadCount} />
                    </span>
                    <span className="block truncate text-[11px] text-slate-500" title={preview.text} data-testid="conversation-preview">{preview.text}</span>
                  </span>
                </button>
              );
            }
            const recipient = conversation.recipient;
            if (!recipient) return null;
            return (
              <button key={conversation.id} type="button" onClick={() => props.onOpen(conversation.id)} className={entryClass(conversation.id)} data-testid="conversation-entry" data-conversation-id={conversation.id}>
                <UserAvatar src={recipient.avatarUrl} name={recipient.displayName} size="sm" isOnline={recipient.isOnline === true} showPresence />
                <span className="min-w-0 flex-1">
                  <span className="flex items-center gap-1">
                    <span className="truncate text-sm text-slate-100">{recipient.displayName}</span>
                    <Unread count={conversation.unreadCount} />
                  </span>
                  <span className="block truncate text-[11px] text-slate-500" title={preview.text} data-testid="conversation-preview">
                    {preview.activity ? <ActivityText line={preview.activity} /> : preview.text}
                  </span>
                </span>
              </button>
            );
          })
        )}
      </div>
    </aside>
  );
});
