// The two group dialogs: creating a group from ticked friends, and adding friends to the open
// group. Both search friends by name or address.
import type { FormEvent } from 'react';
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import { UserAvatar } from '../../frame/people/UserAvatar';
import type { FriendEntry } from '../../frame/api/types';
import { Backdrop } from '../../frame/ui/Backdrop';
import { matchingFriends, toggleSelection } from './dm_rules';

function FriendChecklist({ friends, selection, onSelection }: { friends: FriendEntry[]; selection: string[]; onSelection: (next: string[]) => void }) {
  return (
    <ul className="max-h-60 overflow-y-auto rounded-lg border border-slate-800">
      {friends.map((entry) => (
        <li key={entry.friendshipId}>
          <label className="flex cursor-pointer items-center gap-2 px-3 py-1.5 hover:bg-slate-800/60">
            <input type="checkbox" checked={selection.includes(entry.user.id)} onChange={() => onSelection(toggleSelection(selection, entry.user.id))} />
            <UserAvatar src={entry.user.avatarUrl} name={entry.user.displayName} size="xs" />
            <span className="truncate text-sm text-slate-200">{entry.user.displayName}</span>
          </label>
        </li>
      ))}
    </ul>
  );
}

function SearchBox({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <input
      type="search"
      aria-label="Search friends"
      value={value}
      onChange={(event) => onChange(event.target.value)}
      placeholder="Search friends..."
      className="mb-2 w-full rounded-lg border border-slate-700 bg-slate-900 px-3 py-1.5 text-sm text-white outline-none focus:border-indigo-500"
    />
  );
}

const panel = 'rounded-2xl border border-slate-700 bg-surface p-5 shadow-2xl';
const primary = 'flex items-center gap-1.5 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white hover:bg-indigo-500 disabled:cursor-not-allowed disabled:opacity-50';
const secondary = 'rounded-lg border border-slate-700 px-4 py-2 text-sm text-slate-300 hover:bg-slate-800';

export interface CreateGroupModalProps {
  friends: FriendEntry[];
  title: string;
  onTitle: (title: string) => void;
  search: string;
  onSearch: (search: string) => void;
  selection: string[];
  onSelection: (next: string[]) => void;
  creating: boolean;
  // Why the latest create failed.
  error?: string | null;
  onCancel: () => void;
  onCreate: () => void;
}

export function CreateGroupModal(props: CreateGroupModalProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (props.selection.length > 0 && !props.creating) props.onCreate();
  };
  return (
    <Backdrop label="Create Group Direct Message" onDismiss={props.onCancel}>
      <form onSubmit={submit} className={panel}>
        <h2 className="mb-4 text-lg font-bold text-white">Create Group Direct Message</h2>
        <label className="mb-1 block text-xs font-semibold text-slate-300" htmlFor="group-name">
          {'Group Name '}
          <span className="text-slate-500">(Optional)</span>
        </label>
        <input
          id="group-name"
          value={props.title}
          onChange={(event) => props.onTitle(event.target.value)}
          placeholder="e.g. Squad Goals, Weekend Playtesters"
          className="mb-4 w-full rounded-lg border border-slate-700 bg-slate-900 px-3 py-2 text-sm text-white outline-none focus:border-indigo-500"
        />
        <p className="mb-1 text-xs font-semibold text-slate-300">{`Select Friends (${props.selection.length} selected)`}</p>
        {props.friends.length === 0 ? (
          <p className="text-sm text-slate-500">You need to add friends before creating a group.</p>
        ) : (
          <>
            <SearchBox value={props.search} onChange={props.onSearch} />
            <FriendChecklist friends={matchingFriends(props.friends, props.search)} selection={props.selection} onSelection={props.onSelection} />
          </>
        )}
        <ErrorLine text={props.error} className="mt-4" />
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" onClick={props.onCancel} className={secondary}>
            Cancel
          </button>
          <button type="submit" disabled={props.selection.length === 0 || props.creating} className={primary}>
            {props.creating && <Icon name="loader" className="h-4 w-4 animate-spin" />}
            {`Create Group (${props.selection.length})`}
          </button>
        </div>
      </form>
    </Backdrop>
  );
}

export interface AddMembersModalProps {
  friends: FriendEntry[];
  participantIds: ReadonlySet<string>;
  search: string;
  onSearch: (search: string) => void;
  selection: string[];
  onSelection: (next: string[]) => void;
  adding: boolean;
  // Why the latest add failed.
  error?: string | null;
  onCancel: () => void;
  onAdd: () => void;
}

export function AddMembersModal(props: AddMembersModalProps) {
  const candidates = matchingFriends(props.friends, props.search, props.participantIds);
  const empty = props.friends.length === 0 ? 'You have no friends on your list.' : 'All of your friends are already in this group!';
  return (
    <Backdrop label="Add Friends to Group" onDismiss={props.onCancel}>
      <div className={panel}>
        <h2 className="mb-4 text-lg font-bold text-white">Add Friends to Group</h2>
        <SearchBox value={props.search} onChange={props.onSearch} />
        {candidates.length === 0 ? (
          <p className="text-sm text-slate-500">{empty}</p>
        ) : (
          <FriendChecklist friends={candidates} selection={props.selection} onSelection={props.onSelection} />
        )}
        <ErrorLine text={props.error} className="mt-4" />
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" onClick={props.onCancel} className={secondary}>
            Cancel
          </button>
          <button type="button" disabled={props.selection.length === 0 || props.adding} onClick={props.onAdd} className={primary}>
            {props.adding && <Icon name="loader" className="h-4 w-4 animate-spin" />}
            {`Add (${props.selection.length})`}
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
