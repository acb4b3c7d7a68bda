// The friends view: online and all friends with their Join and Message actions, incoming and
// outgoing requests, and the form that sends a request by e-mail address.
import { memo, useCallback, useMemo, useRef, type FormEvent, type ReactNode } from 'react';
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import { LoadFailure } from '../../frame/ui/LoadFailure';
import type { FriendsReply } from '../../frame/api/types';
import { onlineFriends, type FriendsTab } from './dm_rules';
import { FriendList } from './FriendList';
import { FRIEND_ACTION, FriendRow } from './FriendRow';

export interface AddFriendStatus {
  type: 'none' | 'success' | 'error';
  message: string;
}

export interface FriendsPanelProps {
  data: FriendsReply;
  tab: FriendsTab;
  onTab: (tab: FriendsTab) => void;
  addEmail: string;
  onAddEmail: (email: string) => void;
  addStatus: AddFriendStatus;
  onSendRequest: () => void;
  respondingId: string | null;
  onRespond: (friendshipId: string, action: 'accept' | 'decline') => void;
  onCancelRequest: (friendshipId: string) => void;
  onRemove: (friendshipId: string) => void;
  onMessage: (userId: string) => void;
  onJoin: (appId: string, sessionId: string | undefined) => void;
  // Why the latest friend action failed.
  notice?: string | null;
  // Why the lists could not be loaded; shown in place of a tab that has nothing to show.
  loadFailure?: string | null;
  onRetryLoad?: () => void;
}

const button = FRIEND_ACTION;

function Badge({ count }: { count: number }) {
  if (count <= 0) return null;
  return <span className="ml-1.5 rounded-full bg-red-500 px-1.5 text-[10px] font-bold text-white">{count}</span>;
}

export const FriendsPanel = memo(function FriendsPanel(props: FriendsPanelProps) {
  const { data, tab, onTab } = props;
  const online = useMemo(() => onlineFriends(data), [data]);
  const incoming = data.incoming.length;
  const scroller = useRef<HTMLDivElement>(null);
  const getScroller = useCallback(() => scroller.current, []);

  const tabs: [FriendsTab, ReactNode][] = [
    ['online', `Online (${online.length})`],
    ['all', `All (${data.friends.length})`],
    ['pending', <>Pending<Badge count={incoming} /></>],
    ['add_friend', 'Add Friend'],
  ];

  const empty = { online: online.length === 0, all: data.friends.length === 0, pending: incoming === 0 && data.outgoing.length === 0, add_friend: false }[tab];
  const failedEmpty = empty && props.loadFailure ? props.loadFailure : null;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (props.addEmail.trim() !== '') props.onSendRequest();
  };

  return (
    <div className="flex h-full flex-col" data-testid="friends-panel">
      <div className="flex flex-wrap items-center gap-x-4 gap-y-2 border-b border-slate-800 px-6 py-3">
        <h2 className="flex items-center gap-2 text-lg font-bold text-white">
          <Icon name="users" className="h-5 w-5" />
          Friends
        </h2>
        <div className="flex gap-1" role="tablist">
          {tabs.map(([id, label]) => (
            <button key={id} type="button" role="tab" aria-selected={tab === id} onClick={() => onTab(id)} className={`whitespace-nowrap rounded-md px-3 py-1 text-sm ${tab === id ? 'bg-slate-700 text-white' : 'text-slate-400 hover:bg-slate-800 hover:text-white'}`}>
              {label}
            </button>
          ))}
        </div>
      </div>
      <div ref={scroller} className="flex-1 overflow-y-auto px-6 py-4" data-testid="friends-scroller">
        <ErrorLine text={props.notice} className="mb-3 max-w-xl" />
        {failedEmpty && <LoadFailure text={failedEmpty} onRetry={() => props.onRetryLoad?.()} retryLabel="Retry" />}
        {tab === 'add_friend' && (
          <form onSubmit={submit} className="max-w-xl">
            <h3 className="text-base font-bold text-white">Add Friend</h3>
            <p className="mt-1 text-sm text-slate-400">You can add friends by typing their TovrenGames registered account email address.</p>
            <div className="mt-3 flex gap-2">
              <input
                type="email"
                aria-label="Friend's email address"
                value={props.addEmail}
                onChange={(event) => props.onAddEmail(event.target.value)}
                placeholder="Enter an email address, e.g. player@example.com"
                className="flex-1 rounded-lg border border-slate-700 bg-slate-900 px-3 py-2 text-sm text-white outline-none focus:border-indigo-500"
              />
              <button type="submit" disabled={props.addEmail.trim() === ''} className={`${button} bg-indigo-600 text-white hover:bg-indigo-500`}>
                Send Request
              </button>
            </div>
            {props.addStatus.type !== 'none' && (
              <p role="status" className={`mt-2 text-sm ${props.addStatus.type === 'success' ? 'text-emerald-400' : 'text-red-400'}`} data-testid="add-friend-status">
                {props.addStatus.type === 'success' ? '✓ ' : '✕ '}
                {props.addStatus.message}
              </p>
            )}
          </form>
        )}
        {tab === 'online' && !failedEmpty && (
          <>
            <h3 className="mb-2 text-xs font-bold uppercase tracking-wide text-slate-400">{`Online — ${online.length}`}</h3>
            {online.length === 0 ? (
              <p className="text-sm text-slate-500">No friends are currently online.</p>
            ) : (
              <FriendList entries={online} kind="online" getScroller={getScroller} onJoin={props.onJoin} onMessage={props.onMessage} onRemove={props.onRemove} />
            )}
          </>
        )}
        {tab === 'all' && !failedEmpty && (
          <>
            <h3 className="mb-2 text-xs font-bold uppercase tracking-wide text-slate-400">{`All Friends — ${data.friends.length}`}</h3>
            {data.friends.length === 0 ? (
              <p className="text-sm text-slate-500">
                {"You haven't added any friends yet. "}
                <button type="button" onClick={() => onTab('add_friend')} className="text-indigo-400 hover:underline">
                  Add your first friend
                </button>
              </p>
            ) : (
              <FriendList entries={data.friends} kind="all" getScroller={getScroller} onJoin={props.onJoin} onMessage={props.onMessage} onRemove={props.onRemove} />
            )}
          </>
        )}
        {tab === 'pending' && !failedEmpty && (
          <>
            <h3 className="mb-2 text-xs font-bold uppercase tracking-wide text-slate-400">{`Incoming Requests (${incoming})`}</h3>
            {incoming === 0 ? (
              <p className="mb-4 text-sm text-slate-500">No pending incoming requests.</p>
            ) : (
              <ul className="mb-4">
                {data.incoming.map((entry) => {
                  const busy = props.respondingId === entry.friendshipId;
                  return (
                    <FriendRow
                      key={entry.friendshipId}
                      entry={entry}
                      showPresence={false}
                      status={entry.user.email ?? ''}
                      actions={
                        <>
                          <button type="button" disabled={busy} onClick={() => props.onRespond(entry.friendshipId, 'accept')} className={`${button} bg-emerald-600 text-white hover:bg-emerald-500`}>
                            Accept
                          </button>
                          <button type="button" disabled={busy} onClick={() => props.onRespond(entry.friendshipId, 'decline')} className={`${button} bg-slate-700 text-white hover:bg-slate-600`}>
                            Decline
                          </button>
                        </>
                      }
                    />
                  );
                })}
              </ul>
            )}
            <h3 className="mb-2 text-xs font-bold uppercase tracking-wide text-slate-400">{`Outgoing Requests (${data.outgoing.length})`}</h3>
            {data.outgoing.length === 0 ? (
              <p className="text-sm text-slate-500">No pending outgoing requests.</p>
            ) : (
              <ul>
                {data.outgoing.map((entry) => (
                  <FriendRow
                    key={entry.friendshipId}
                    entry={entry}
                    showPresence={false}
                    status={`Sent to ${entry.user.email ?? ''}`}
                    actions={
                      <button type="button" onClick={() => props.onCancelRequest(entry.friendshipId)} className={`${button} bg-slate-700 text-white hover:bg-slate-600`}>
                        Cancel
                      </button>
                    }
                  />
                ))}
              </ul>
            )}
          </>
        )}
      </div>
    </div>
  );
});
