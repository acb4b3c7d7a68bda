// The online and all-friends lists, windowed inside the friends view's scrolling area: only the
// rows near its viewport are drawn, and a row is drawn again only when its friend's record
// changes.
import { memo, useCallback, useRef } from 'react';
import { Icon } from '../../frame/ui/Icon';
import type { FriendEntry } from '../../frame/api/types';
import { useOffsetWithin, useWindowedList } from '../../frame/lists/useWindowedList';
import { ActivityText } from './ActivityText';
import { activityLine, joinAction } from './dm_rules';
import { FRIEND_ACTION, FriendRow, type WindowedPlace } from './FriendRow';

// A row: its padding around the two text lines.
const ROW_PX = 52;

type FriendListKind = 'online' | 'all';

interface FriendActions {
  onJoin: (appId: string, sessionId: string | undefined) => void;
  onMessage: (userId: string) => void;
  onRemove: (friendshipId: string) => void;
}

function presenceText(entry: FriendEntry) {
  const line = activityLine(entry.user.activity);
  return line ? <ActivityText line={line} /> : 'Online';
}

function JoinButton({ entry, onJoin }: { entry: FriendEntry; onJoin: FriendActions['onJoin'] }) {
  const join = joinAction(entry.user);
  if (!join) return null;
  return (
    <button type="button" title={join.tooltip} onClick={() => onJoin(join.appId, join.sessionId)} className={`${FRIEND_ACTION} bg-emerald-600 text-white hover:bg-emerald-500`}>
      {join.label}
    </button>
  );
}

// Where the list places a row, in values that stay the same while the list scrolls, so that a
// drawn row is not drawn again.
interface ListRowProps extends FriendActions {
  entry: FriendEntry;
  kind: FriendListKind;
  index: number;
  count: number;
  offset: number;
  measure: (element: Element | null) => void;
}

const ListRow = memo(function ListRow({ entry, kind, index, count, offset, measure, onJoin, onMessage, onRemove }: ListRowProps) {
  const place: WindowedPlace = { index, count, measure, style: { position: 'absolute', left: 0, width: '100%', top: offset } };
  const online = entry.user.isOnline === true;
  const message = (
    <button type="button" onClick={() => onMessage(entry.user.id)} className={`${FRIEND_ACTION} bg-slate-700 text-white hover:bg-slate-600`}>
      Message
    </button>
  );
  if (kind === 'online') {
    return <FriendRow entry={entry} showPresence status={presenceText(entry)} actions={<><JoinButton entry={entry} onJoin={onJoin} />{message}</>} place={place} />;
  }
  return (
    <FriendRow
      entry={entry}
      showPresence
      status={
        <>
          {online ? presenceText(entry) : 'Offline'}
          {` • ${entry.user.email ?? ''}`}
        </>
      }
      actions={
        <>
          {online && <JoinButton entry={entry} onJoin={onJoin} />}
          {message}
          <button type="button" title="Remove Friend" aria-label="Remove Friend" onClick={() => onRemove(entry.friendshipId)} className="rounded-lg p-1.5 text-slate-400 hover:bg-red-500/15 hover:text-red-400">
            <Icon name="trash" className="h-4 w-4" />
          </button>
        </>
      }
      place={place}
    />
  );
});

export interface FriendListProps extends FriendActions {
  entries: FriendEntry[];
  kind: FriendListKind;
  getScroller: () => HTMLElement | null;
}

export const FriendList = memo(function FriendList({ entries, kind, getScroller, ...actions }: FriendListProps) {
  const list = useRef<HTMLUListElement>(null);
  const offset = useOffsetWithin(list, getScroller);
  const keyOf = useCallback((index: number) => String(entries[index].friendshipId), [entries]);
  const estimateSize = useCallback(() => ROW_PX, []);
  const { virtualizer, onFocus, onBlur } = useWindowedList({ count: entries.length, estimateSize, keyOf, getScrollElement: getScroller, scrollMargin: offset });
  return (
    <ul ref={list} style={{ position: 'relative', height: virtualizer.getTotalSize() }} onFocus={onFocus} onBlur={onBlur}>
      {virtualizer.getVirtualItems().map((item) => (
        <ListRow
          key={item.key}
          entry={entries[item.index]}
          kind={kind}
          index={item.index}
          count={entries.length}
          offset={item.start - virtualizer.options.scrollMargin}
          measure={virtualizer.measureElement}
          {...actions}
        />
      ))}
    </ul>
  );
});
