// The library of a long catalogue, windowed inside the sidebar's scrolling area (where it
// follows the navigation): only the rows near the viewport are drawn. This file and the list
// library it uses load as a chunk of their own, only when the catalogue is long.
import { useCallback, useRef } from 'react';
import { useOffsetWithin, useWindowedList } from '../lists/useWindowedList';
import type { LibraryListProps } from './LibraryList';
import { LibraryRow } from './LibraryRow';
import { librarySecondLine } from './sidebar_rules';

// A row with one line of text, and with a second line under the name.
const ROW_PX = 46;
const TWO_LINE_ROW_PX = 51;

export function WindowedLibrary({ list, selectedAppId, personaMode, onSelectApp, onToggleFollow, getScroller, runningAppIds }: LibraryListProps) {
  const rows = useRef<HTMLUListElement>(null);
  const offset = useOffsetWithin(rows, getScroller);
  const keyOf = useCallback((index: number) => String(list[index].id), [list]);
  const estimateSize = useCallback((index: number) => (librarySecondLine(list[index], personaMode) ? TWO_LINE_ROW_PX : ROW_PX), [list, personaMode]);
  const { virtualizer, onFocus, onBlur } = useWindowedList({ count: list.length, estimateSize, keyOf, getScrollElement: getScroller, scrollMargin: offset });
  return (
    <ul ref={rows} className="mt-2" style={{ position: 'relative', height: virtualizer.getTotalSize() }} data-testid="library" onFocus={onFocus} onBlur={onBlur}>
      {virtualizer.getVirtualItems().map((item) => {
        const app = list[item.index];
        return (
          <LibraryRow
            key={item.key}
            app={app}
            selected={app.id === selectedAppId}
            running={runningAppIds?.has(app.id) ?? false}
            personaMode={personaMode}
            onSelectApp={onSelectApp}
            onToggleFollow={onToggleFollow}
            index={item.index}
            count={list.length}
            offset={item.start - virtualizer.options.scrollMargin}
            measure={virtualizer.measureElement}
          />
        );
      })}
    </ul>
  );
}
