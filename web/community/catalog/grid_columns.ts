// How many cards a row of the catalogue grid holds: the same window widths as the grid's
// responsive classes (one column, two from 640 px, three from 1280 px, four from 1536 px).
import { useSyncExternalStore } from 'react';

export const GRID_CLASSES = 'grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-3 2xl:grid-cols-4';
const BREAKPOINTS: readonly [minWidth: number, columns: number][] = [
  [1536, 4],
  [1280, 3],
  [640, 2],
];

let lists: MediaQueryList[] | null = null;
function queries(): MediaQueryList[] {
  lists ??= typeof window.matchMedia === 'function' ? BREAKPOINTS.map(([width]) => window.matchMedia(`(min-width: ${width}px)`)) : [];
  return lists;
}

function columnsFor(matches: (minWidth: number) => boolean): number {
  return BREAKPOINTS.find(([width]) => matches(width))?.[1] ?? 1;
}

function current(): number {
  const shown = queries();
  return columnsFor((width) => shown[BREAKPOINTS.findIndex(([min]) => min === width)]?.matches === true);
}

function subscribe(onChange: () => void): () => void {
  const shown = queries();
  for (const list of shown) list.addEventListener('change', onChange);
  return () => {
    for (const list of shown) list.removeEventListener('change', onChange);
  };
}

export function useGridColumns(): number {
  return useSyncExternalStore(subscribe, current);
}
