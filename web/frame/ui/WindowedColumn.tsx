// A column of rows that its users can make long (feedback, votes, releases…), one under the other
// in the page's flow. A short column is drawn whole, exactly as a plain list; a long one is
// windowed in the element that scrolls it (the nearest ancestor that scrolls, unless given):
// only the rows near the view are in the page, each measured as it is drawn.
import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { scrollParentOf, useOffsetWithin, useWindowedList } from '../lists/useWindowedList';

// A column this short is drawn whole.
const DRAWN_WHOLE_UP_TO = 60;

// The element that scrolls the column: the nearest ancestor that scrolls and overflows (one that
// may scroll but is as tall as what it holds, a view of `h-full` in a scrolling pane, is not it),
// else the nearest that may scroll.
function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight + 1) return node;
  }
  return scrollParentOf(element);
}

export interface WindowedColumnProps<T> {
  items: readonly T[];
  keyOf: (item: T, index: number) => string;
  // A row's height before it was drawn, the gap under it included.
  estimateSize: number;
  // The space between rows, in pixels.
  gap: number;
  renderRow: (item: T, index: number) => ReactNode;
  className?: string;
  rowClassName?: string;
  testId?: string;
  label?: string;
  getScroller?: () => HTMLElement | null;
}

export function WindowedColumn<T>(props: WindowedColumnProps<T>) {
  if (props.items.length > DRAWN_WHOLE_UP_TO) return <LongColumn {...props} />;
  const { items, keyOf, renderRow, className, rowClassName, testId, label, gap } = props;
  return (
    <ul className={className} style={{ display: 'flex', flexDirection: 'column', gap }} data-testid={testId} aria-label={label}>
      {items.map((item, index) => (
        <li key={keyOf(item, index)} className={rowClassName}>
          {renderRow(item, index)}
        </li>
      ))}
    </ul>
  );
}

function LongColumn<T>({ items, keyOf, estimateSize, gap, renderRow, className, rowClassName, testId, label, getScroller }: WindowedColumnProps<T>) {
  const rows = useRef<HTMLUListElement>(null);
  const nearest = useRef<HTMLElement | null>(null);
  // A column kept in a hidden part of the page (a tab not shown) draws no rows and has no
  // scroller: there every row measures 0 px, so all of them would fit the view, and no ancestor
  // overflows. Whether it is shown is known once it is in the page, before its first paint;
  // where nothing is laid out (no ResizeObserver), it is.
  const [displayed, setDisplayed] = useState(() => typeof ResizeObserver === 'undefined');
  const shown = useRef(displayed);
  shown.current = displayed;
  const scroller = useCallback(() => {
    if (getScroller) return getScroller();
    if (!shown.current) return null;
    if (!nearest.current?.isConnected && rows.current) nearest.current = scrollerOf(rows.current);
    return nearest.current;
  }, [getScroller]);
  useLayoutEffect(() => {
    const element = rows.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const look = () => {
      const now = element.getClientRects().length > 0;
      // What scrolls the column is looked for again once it is shown.
      if (!now) nearest.current = null;
      setDisplayed(now);
    };
    look();
    const observer = new ResizeObserver(look);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const offset = useOffsetWithin(rows, scroller);
  const keyAt = useCallback((index: number) => keyOf(items[index], index), [items, keyOf]);
  const estimate = useCallback(() => estimateSize, [estimateSize]);
  const { virtualizer, onFocus, onBlur } = useWindowedList({ count: displayed ? items.length : 0, estimateSize: estimate, keyOf: keyAt, getScrollElement: scroller, scrollMargin: offset });
  const last = items.length - 1;
  return (
    <ul ref={rows} className={className} style={{ position: 'relative', height: displayed ? virtualizer.getTotalSize() : items.length * estimateSize }} data-testid={testId} aria-label={label} onFocus={onFocus} onBlur={onBlur}>
      {virtualizer.getVirtualItems().map((row) => (
        <li
          key={row.key}
          data-index={row.index}
          ref={virtualizer.measureElement}
          className={rowClassName}
          aria-posinset={row.index + 1}
          aria-setsize={items.length}
          // Between rows the gap is padding, so that it is part of the measured row.
          style={{ position: 'absolute', left: 0, width: '100%', top: row.start - virtualizer.options.scrollMargin, paddingBottom: row.index === last ? 0 : gap }}
        >
          {renderRow(items[row.index], row.index)}
        </li>
      ))}
    </ul>
  );
}
