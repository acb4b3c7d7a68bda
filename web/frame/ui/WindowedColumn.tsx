// A column of rows that its users can make long (feedback, votes, releases…), one under the other
// in the page's flow. A short column is drawn whole, exactly as a plain list; a long one is
// windowed in the element that scrolls it (the nearest ancestor that scrolls, unless given):
// only the rows near the view are in the page, each measured as it is drawn.
import { useCallback, useRef, type ReactNode } from 'react';
import { scrollParentOf, useOffsetWithin, useWindowedList } from '../lists/useWindowedList';

// A column this short is drawn whole.
const DRAWN_WHOLE_UP_TO = 60;

export interface WindowedColumnProps<T> {
  items: readonly T[];
  keyOf: (item: T) => string;
  // A row's height before it was drawn, the gap under it included.
  estimateSize: number;
  // The space between rows, in pixels.
  gap: number;
  renderRow: (item: T, index: number) => ReactNode;
  className?: string;
  rowClassName?: string;
  testId?: string;
  getScroller?: () => HTMLElement | null;
}

export function WindowedColumn<T>(props: WindowedColumnProps<T>) {
  if (props.items.length > DRAWN_WHOLE_UP_TO) return <LongColumn {...props} />;
  const { items, keyOf, renderRow, className, rowClassName, testId, gap } = props;
  return (
    <ul className={className} style={{ display: 'flex', flexDirection: 'column', gap }} data-testid={testId}>
      {items.map((item, index) => (
        <li key={keyOf(item)} className={rowClassName}>
          {renderRow(item, index)}
        </li>
      ))}
    </ul>
  );
}

function LongColumn<T>({ items, keyOf, estimateSize, gap, renderRow, className, rowClassName, testId, getScroller }: WindowedColumnProps<T>) {
  const rows = useRef<HTMLUListElement>(null);
  const nearest = useRef<HTMLElement | null>(null);
  const scroller = useCallback(() => {
    if (getScroller) return getScroller();
    if (!nearest.current?.isConnected && rows.current) nearest.current = scrollParentOf(rows.current);
    return nearest.current;
  }, [getScroller]);
  const offset = useOffsetWithin(rows, scroller);
  const keyAt = useCallback((index: number) => keyOf(items[index]), [items, keyOf]);
  const estimate = useCallback(() => estimateSize, [estimateSize]);
  const { virtualizer, onFocus, onBlur } = useWindowedList({ count: items.length, estimateSize: estimate, keyOf: keyAt, getScrollElement: scroller, scrollMargin: offset });
  const last = items.length - 1;
  return (
    <ul ref={rows} className={className} style={{ position: 'relative', height: virtualizer.getTotalSize() }} data-testid={testId} onFocus={onFocus} onBlur={onBlur}>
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
