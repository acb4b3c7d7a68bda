// One friend or request: avatar, name, a status line and the row's actions. In a windowed list
// the row is placed by the list and measured by it; it keeps its list item role either way.
import type { CSSProperties, ReactNode } from 'react';
import { UserAvatar } from '../../frame/people/UserAvatar';
import { useWholeTextTitle } from '../../frame/ui/useWholeTextTitle';
import type { FriendEntry } from '../../frame/api/types';

export const FRIEND_ACTION = 'rounded-lg px-3 py-1.5 text-xs font-semibold disabled:cursor-not-allowed disabled:opacity-50';

export interface WindowedPlace {
  index: number;
  count: number;
  style: CSSProperties;
  measure: (element: Element | null) => void;
}

export interface FriendRowProps {
  entry: FriendEntry;
  showPresence: boolean;
  status: ReactNode;
  actions: ReactNode;
  place?: WindowedPlace;
}

export function FriendRow({ entry, showPresence, status, actions, place }: FriendRowProps) {
  const { user } = entry;
  const statusBox = useWholeTextTitle<HTMLDivElement>();
  return (
    <li
      className="flex items-center gap-3 rounded-lg px-3 py-2 hover:bg-slate-800/40"
      data-testid="friend-row"
      data-user-id={user.id}
      data-index={place?.index}
      ref={place?.measure}
      style={place?.style}
      aria-setsize={place?.count}
      aria-posinset={place ? place.index + 1 : undefined}
    >
      <UserAvatar src={user.avatarUrl} name={user.displayName} size="md" isOnline={showPresence ? user.isOnline === true : undefined} showPresence={showPresence} />
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm font-semibold text-white" title={user.displayName}>
          {user.displayName}
        </div>
        <div ref={statusBox} className="truncate text-xs text-slate-400">
          {status}
        </div>
      </div>
      <div className="flex shrink-0 gap-2">{actions}</div>
    </li>
  );
}
