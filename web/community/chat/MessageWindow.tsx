// A conversation's messages as a windowed list inside the pane that scrolls them: only the rows
// near the pane's viewport are drawn. Whether a row continues its group is read from the message
// before it in the whole list, so grouping holds at the edges of what is drawn. A group's first
// row takes its gap above as padding of the measured element, so the measured height is the
// height it takes. A conversation opens at its end: the rows drawn first are the last ones, and
// the scroll to the end that follows a first load finds the pane there already.
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type MutableRefObject, type ReactNode, type RefObject } from 'react';
import { useWindowedList } from '../../frame/lists/useWindowedList';
import { rowEstimates, type RowEstimates } from './message_size';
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
  // The marker after the rows, where a scroll to the end finally lines up.
  endRef: RefObject<HTMLDivElement | null>;
  listRef: MutableRefObject<EndScroller | null>;
  continues: (previous: T | undefined, message: T) => boolean;
  renderRow: (message: T, continuation: boolean) => ReactNode;
}

function MessageWindowList<T extends WindowedMessage>({ messages, paneRef, endRef, listRef, continues, renderRow }: MessageWindowProps<T>) {
  const sizer = useRef<HTMLDivElement>(null);
  const getPane = useCallback(() => paneRef.current, [paneRef]);
  const keyOf = useCallback((index: number) => messages[index].id, [messages]);
  const estimates = useRef<RowEstimates<T>>({ list: [], heights: [] });
  const heights = useMemo(() => (estimates.current = rowEstimates(estimates.current, messages, continues)).heights, [messages, continues]);
  const estimateSize = useCallback((index: number) => heights[index], [heights]);
  const atEnd = useCallback((total: number) => Math.max(0, total - (paneRef.current?.clientHeight ?? 0)), [paneRef]);
  // The list is the first thing in its pane, so it starts below the pane's padding: read once,
  // not laid out again after every render. The end is the last row's end, as scrolling the end
  // marker into view gives: the pane's own padding below the rows stays out of view (the end
  // marker settles the rest).
  const [padding, setPadding] = useState({ above: 0, below: 0 });
  useLayoutEffect(() => {
    const pane = paneRef.current;
    if (!pane) return;
    const style = getComputedStyle(pane);
    setPadding({ above: parseFloat(style.paddingTop) || 0, below: parseFloat(style.paddingBottom) || 0 });
  }, [paneRef]);
  const { virtualizer, onFocus, onBlur } = useWindowedList({
    count: messages.length,
    estimateSize,
    keyOf,
    getScrollElement: getPane,
    scrollMargin: padding.above,
    initialOffset: atEnd,
    scrollPaddingEnd: -padding.below,
  });

  useLayoutEffect(() => {
    listRef.current = {
      // The list reaches its last row however far its estimates were off; once there, the end
      // marker lines up with the pane's bottom to the pixel, as it always did.
      scrollToEnd: (smooth) => {
        const count = virtualizer.options.count;
        if (count === 0) return;
        // Rows a poll appends to a list shown at its end are drawn and measured by now: one
        // scroll of the end marker lines up, with no frames spent settling on an estimate.
        const drawn = virtualizer.getVirtualItems();
        const last = drawn[drawn.length - 1];
        const end = endRef.current;
        if (!smooth && end && sizer.current && last?.index === count - 1 && virtualizer.itemSizeCache.has(last.key)) {
          // The rows' measurements came after this render's height was written.
          sizer.current.style.height = `${virtualizer.getTotalSize()}px`;
          end.scrollIntoView?.({ block: 'end' });
          return;
        }
        virtualizer.scrollToIndex(count - 1, {
          align: 'end',
          behavior: smooth ? 'smooth' : 'auto',
          onSettled: (reached) => {
            if (reached) endRef.current?.scrollIntoView?.({ block: 'end' });
          },
        });
      },
    };
    return () => {
      listRef.current = null;
    };
  }, [listRef, endRef, virtualizer]);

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
            style={{ position: 'absolute', left: 0, width: '100%', top: item.start - virtualizer.options.scrollMargin }}
          >
            {renderRow(message, continuation)}
          </div>
        );
      })}
    </div>
  );
}

export const MessageWindow = memo(MessageWindowList) as typeof MessageWindowList;
