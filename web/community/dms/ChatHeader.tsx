// The open conversation's header: a group's name (renamable) and members, or the friend with
// their status; the group actions, the recap and the way back to the friends list.
import { useEffect, useRef, type FormEvent } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { UserAvatar } from '../../frame/people/UserAvatar';
import { useWholeTextTitle } from '../../frame/ui/useWholeTextTitle';
import type { DMConversation } from '../../frame/api/types';
import { activityLine, groupMembersLine, groupName } from './dm_rules';
import { ActivityText } from './ActivityText';

export interface ChatHeaderProps {
  conversation: DMConversation | null;
  hasMessages: boolean;
  renaming: boolean;
  renameInput: string;
  onRenameInput: (text: string) => void;
  onStartRename: () => void;
  onSaveRename: () => void;
  onCancelRename: () => void;
  onAddMembers: () => void;
  onLeave: () => void;
  onCatchMeUp: () => void;
  onFriendsList: () => void;
}

const action = 'flex items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-xs text-slate-300 hover:bg-slate-800 hover:text-white';

function RenameForm({ value, onChange, onSave, onCancel }: { value: string; onChange: (text: string) => void; onSave: () => void; onCancel: () => void }) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave();
  };
  return (
    <form onSubmit={submit} className="flex items-center gap-1">
      <input ref={input} value={value} onChange={(event) => onChange(event.target.value)} placeholder="Group name" aria-label="Group name" className="rounded border border-slate-700 bg-slate-900 px-2 py-1 text-sm text-white outline-none focus:border-indigo-500" />
      <button type="submit" title="Save name" aria-label="Save name" className="rounded p-1 text-emerald-400 hover:bg-slate-800">
        <Icon name="check" className="h-4 w-4" />
      </button>
      <button type="button" title="Cancel" aria-label="Cancel" onClick={onCancel} className="rounded p-1 text-slate-400 hover:bg-slate-800">
        <Icon name="x" className="h-4 w-4" />
      </button>
    </form>
  );
}

export function ChatHeader(props: ChatHeaderProps) {
  const { conversation } = props;
  const statusLine = useWholeTextTitle<HTMLParagraphElement>();
  let identity;
  if (!conversation) {
    identity = <h2 className="text-base font-bold text-white">Direct Message</h2>;
  } else if (conversation.isGroup) {
    identity = (
      <div className="min-w-0">
        {props.renaming ? (
          <RenameForm value={props.renameInput} onChange={props.onRenameInput} onSave={props.onSaveRename} onCancel={props.onCancelRename} />
        ) : (
          <div className="flex items-center gap-1">
            <h2 className="truncate text-base font-bold text-white" title={groupName(conversation)} data-testid="chat-title">
              {groupName(conversation)}
            </h2>
            <button type="button" title="Rename Group" aria-label="Rename Group" onClick={props.onStartRename} className="rounded p-1 text-slate-400 hover:bg-slate-800 hover:text-white">
              <Icon name="feedback" className="h-3.5 w-3.5" />
            </button>
          </div>
        )}
        <p className="truncate text-xs text-slate-400" title={groupMembersLine(conversation)} data-testid="group-members-line">
          {groupMembersLine(conversation)}
        </p>
      </div>
    );
  } else {
    const recipient = conversation.recipient;
    const line = recipient?.isOnline ? activityLine(recipient.activity) : null;
    identity = (
      <div className="flex min-w-0 items-center gap-2">
        <UserAvatar src={recipient?.avatarUrl} name={recipient?.displayName} size="md" isOnline={recipient?.isOnline === true} showPresence />
        <div className="min-w-0">
          <h2 className="truncate text-base font-bold text-white" title={recipient?.displayName ?? ''} data-testid="chat-title">
            {recipient?.displayName ?? ''}
          </h2>
          <p ref={statusLine} className="truncate text-xs text-slate-400">
            {line ? <ActivityText line={line} /> : recipient?.isOnline ? 'Online' : 'Offline'}
          </p>
        </div>
      </div>
    );
  }
  return (
    <header className="flex items-center justify-between gap-3 border-b border-slate-800 px-4 py-2.5">
      {identity}
      <div className="flex shrink-0 items-center gap-1">
        {conversation?.isGroup && (
          <>
            <button type="button" title="Add friends to group" onClick={props.onAddMembers} className={action}>
              <Icon name="userPlus" className="h-4 w-4" />
              Add Friends
            </button>
            <button type="button" title="Leave Group" aria-label="Leave Group" onClick={props.onLeave} className={`${action} hover:text-red-400`}>
              <Icon name="logOut" className="h-4 w-4" />
            </button>
          </>
        )}
        {props.hasMessages && (
          <button type="button" title="Summarize recent messages in this conversation with AI" onClick={props.onCatchMeUp} className={action}>
            <Icon name="sparkles" className="h-4 w-4" />
            Catch Me Up
          </button>
        )}
        <button type="button" onClick={props.onFriendsList} className={action}>
          <Icon name="users" className="h-4 w-4" />
          Friends List
        </button>
      </div>
    </header>
  );
}
