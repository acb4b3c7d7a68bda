// A conversation's messages as a windowed list inside the pane that scrolls them: only the rows
// near the pane's viewport are drawn. Whether a row continues its group is read from the message
// before it in the whole list, so grouping holds at the edges of what is drawn. A group's first
// row takes its gap above as padding of the measured element, so the measured height is the
// height it takes. A conversation opens at its end: the rows drawn first are the last ones, and
// the scroll to the end that follows a first load finds the pane there already.
import { Fragment, memo, useCallback, useLayoutEffect, useRef, useState, type MutableRefObject, type ReactNode, type RefObject } from 'react';
import { flowGaps } from '../../frame/lists/useDrawnVirtualizer';
import { useWindowedList, type WindowedVirtualizer } from '../../frame/lists/useWindowedList';
import type { EndScroller } from './usePaneScroll';
import { useRowEstimates } from './useRowEstimates';

export interface WindowedMessage {
  id: string;
  content: string;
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

function MessageWindowList<T extends WindowedMessage>({ messages: given, paneRef, endRef, listRef, continues, renderRow }: MessageWindowProps<T>) {
  const getPane = useCallback(() => paneRef.current, [paneRef]);
  // The list drawn: the one given, or the one drawn before while a long one is estimated.
  const estimates = useRowEstimates(given, continues);
  const messages = estimates.list;
  const heights = estimates.heights;
  const keyOf = useCallback((index: number) => messages[index].id, [messages]);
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
  const { virtualizer, onFocus, onBlur, rowsRef } = useWindowedList({
    count: messages.length,
    estimateSize,
    keyOf,
    getScrollElement: getPane,
    scrollMargin: padding.above,
    initialOffset: atEnd,
    scrollPaddingEnd: -padding.below,
    placement: 'flow',
    unchangedBefore: estimates.from,
  });
  useKeptInView(virtualizer, messages, paneRef);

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
        if (!smooth && end && last?.index === count - 1 && virtualizer.itemSizeCache.has(last.key)) {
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

  // The rows lie one under the other in the page's flow, below the space of the rows above them
  // that are not drawn, in an element as tall as the whole list: a row that changes height moves
  // those under it without a draw of the list. The browser's own scroll anchoring stays out of
  // the list, as the list keeps its place itself when rows above the view are measured.
  const items = virtualizer.getVirtualItems();
  const gaps = flowGaps(items, virtualizer.options.scrollMargin);
  return (
    <div ref={rowsRef} style={{ boxSizing: 'border-box', height: virtualizer.getTotalSize(), paddingTop: gaps[0] ?? 0, overflowAnchor: 'none' }} onFocus={onFocus} onBlur={onBlur}>
      {items.map((item, k) => {
        const message = messages[item.index];
        const continuation = continues(messages[item.index - 1], message);
        return (
          <Fragment key={item.key}>
            {k > 0 && gaps[k] > 0 && <div aria-hidden style={{ height: gaps[k] }} />}
            <div data-index={item.index} ref={virtualizer.measureElement} className={continuation ? undefined : 'pt-3'}>
              {renderRow(message, continuation)}
            </div>
          </Fragment>
        );
      })}
    </div>
  );
}

// Rows that come above the ones drawn (a long channel's older messages after its last ones) push
// nothing out of view: the pane keeps the rows it showed where they were, at its end if it was
// there, by scrolling down by the height the new rows take, before the list is painted.
function useKeptInView<T>(virtualizer: WindowedVirtualizer, messages: readonly T[], paneRef: RefObject<HTMLDivElement | null>) {
  const before = useRef(messages);
  useLayoutEffect(() => {
    const previous = before.current;
    before.current = messages;
    const added = messages.length - previous.length;
    if (previous.length === 0 || added <= 0 || messages[added] !== previous[0]) return;
    const pane = paneRef.current;
    const first = virtualizer.measurementsCache[added];
    if (!pane || !first) return;
    virtualizer.scrollToOffset(pane.scrollTop + first.start - virtualizer.options.scrollMargin);
  }, [virtualizer, messages, paneRef]);
}

export const MessageWindow = memo(MessageWindowList) as typeof MessageWindowList;
