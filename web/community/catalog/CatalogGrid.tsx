// The visible titles as a grid of cards, windowed inside the shell's scrolling main area: the
// grid is cut into rows of as many cards as the window's width gives it, and only the rows near
// the viewport are drawn. Each row is a grid of its own with the same columns, so its cards line
// up and share their height as in one grid; the gap between rows is the row's bottom padding, a
// part of its measured height.
// Rows and cards are known by their place in the grid, not by the title they show: a new sort
// or search fills the cards already in the page with other titles instead of building every
// card again, and the rows keep their measured heights. The keyboard focus stays at its place.
import { memo, useCallback, useRef } from 'react';
import type { SemanticMatch } from '../../frame/ai/ai_recommend';
import type { CatalogApp } from '../../frame/catalog/types';
import { scrollParentOf, useOffsetWithin, useWindowedList } from '../../frame/lists/useWindowedList';
import { CatalogCard } from './CatalogCard';
import { GRID_CLASSES, useGridColumns } from './grid_columns';
import { computeNextFestMatch, type NextFestMatch, type TasteWeights } from './proof_of_play';

// A card and the gap under it.
const ROW_PX = 336;

export interface CatalogGridProps {
  titles: CatalogApp[];
  matches: Map<CatalogApp, NextFestMatch>;
  weights: TasteWeights;
  aiMatches: Map<string, SemanticMatch>;
  onSelectApp: (appId: string) => void;
  onToggleFollow: (appId: string) => void;
}

export const CatalogGrid = memo(function CatalogGrid({ titles, matches, weights, aiMatches, onSelectApp, onToggleFollow }: CatalogGridProps) {
  const grid = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLElement | null>(null);
  const getScroller = useCallback(() => {
    if (!scroller.current && grid.current) scroller.current = scrollParentOf(grid.current);
    return scroller.current;
  }, []);
  const columns = useGridColumns();
  const rows = Math.ceil(titles.length / columns);
  const offset = useOffsetWithin(grid, getScroller);
  const keyOf = useCallback((row: number) => `${columns}:${row}`, [columns]);
  const estimateSize = useCallback(() => ROW_PX, []);
  const { virtualizer, onFocus, onBlur } = useWindowedList({ count: rows, estimateSize, keyOf, getScrollElement: getScroller, scrollMargin: offset, overscan: 1 });

  return (
    <div ref={grid} style={{ position: 'relative', height: virtualizer.getTotalSize() }} data-testid="catalog-grid" onFocus={onFocus} onBlur={onBlur}>
      {virtualizer.getVirtualItems().map((item) => (
        <div
          key={item.key}
          data-index={item.index}
          ref={virtualizer.measureElement}
          className={`${GRID_CLASSES} ${item.index < rows - 1 ? 'pb-4' : ''}`}
          style={{ position: 'absolute', left: 0, width: '100%', top: item.start - virtualizer.options.scrollMargin }}
        >
          {titles.slice(item.index * columns, item.index * columns + columns).map((app, slot) => (
            <CatalogCard
              key={slot}
              app={app}
              match={matches.get(app) ?? computeNextFestMatch(app, weights)}
              weights={weights}
              aiMatch={aiMatches.get(app.id)}
              onSelectApp={onSelectApp}
              onToggleFollow={onToggleFollow}
            />
          ))}
        </div>
      ))}
    </div>
  );
});
