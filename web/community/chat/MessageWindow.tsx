// A conversation's messages as a windowed list inside the pane that scrolls them: only the rows
// near the pane's viewport are drawn. Whether a row continues its group is read from the message
// before it in the whole list, so grouping holds at the edges of what is drawn. A group's first
// row takes its gap above as padding of the measured element, so the measured height is the
// height it takes. A conversation opens at its end: the rows drawn first are the last ones, and
// the scroll to the end that follows a first load finds the pane there already.
import { memo, useCallback, useLayoutEffect, useRef, type MutableRefObject, type ReactNode, type RefObject } from 'react';
import { useOffsetWithin, useWindowedList } from '../../frame/lists/useWindowedList';
import { estimateRowHeight } from './message_size';
import type { EndScroller } from './usePaneScroll';

export interface WindowedMessage {
  id: string;
  content?: unknown;
  isSending?: boolean;
  error?: string;
}

export interface MessageWindowProps<T extends WindowedMessage> {
  messages: T[];
  paneRef: RefObject<HTMLDivElement | null>;
  listRef: MutableRefObject<EndScroller | null>;
  continues: (previous: T | undefined, message: T) => boolean;
  renderRow: (message: T, continuation: boolean) => ReactNode;
}

function MessageWindowList<T extends WindowedMessage>({ messages, paneRef, listRef, continues, renderRow }: MessageWindowProps<T>) {
  const sizer = useRef<HTMLDivElement>(null);
  const getPane = useCallback(() => paneRef.current, [paneRef]);
  const offset = useOffsetWithin(sizer, getPane);
  const keyOf = useCallback((index: number) => messages[index].id, [messages]);
  const estimateSize = useCallback((index: number) => estimateRowHeight(messages[index], continues(messages[index - 1], messages[index])), [messages, continues]);
  const atEnd = useCallback((total: number) => Math.max(0, total - (paneRef.current?.clientHeight ?? 0)), [paneRef]);
  const { virtualizer, onFocus, onBlur } = useWindowedList({ count: messages.length, estimateSize, keyOf, getScrollElement: getPane, scrollMargin: offset, initialOffset: atEnd });

  useLayoutEffect(() => {
    listRef.current = {
      // Aligning the last row's end with the pane's keeps the pane's own bottom padding out of
      // view, as scrolling the end marker into view does.
      scrollToEnd: (smooth) => {
        const count = virtualizer.options.count;
        if (count > 0) virtualizer.scrollToIndex(count - 1, { align: 'end', behavior: smooth ? 'smooth' : 'auto' });
      },
    };
    return () => {
      listRef.current = null;
    };
  }, [listRef, virtualizer]);

  return (
    <div ref={sizer} style={{ position: 'relative', height: virtualizer.getTotalSize() }} onFocus={onFocus} onBlur={onBlur}>
      {virtualizer.getVirtualItems().map((item) => {
        const message = messages[item.index];
        const continuation = continues(messages[item.index - 1], message);
        return (
          <div
            key={item.key}
            data-index={item.index}
            ref={virtualizer.measureElement}
            className={continuation ? undefined : 'pt-3'}
            style={{ position: 'absolute', top: 0, left: 0, width: '100%', transform: `translateY(${item.start - virtualizer.options.scrollMargin}px)` }}
          >
            {renderRow(message, continuation)}
          </div>
        );
      })}
    </div>
  );
}

export const MessageWindow = memo(MessageWindowList) as typeof MessageWindowList;
