// The windowed lists' binding to the virtualizer. The library's own binding draws a list again
// at every change the virtualizer reports: each scroll that moves the visible rows by one, each
// row measured. This one draws again only when what is drawn would change: while the visible
// rows, with a row to spare beyond each edge, are among the rows drawn (and not too many more),
// and each drawn row would be placed where it already is, a scroll or a measurement draws
// nothing. A poll that appends to a list shown at its end then draws its new rows once, and the
// scroll that follows them draws nothing.
import { useCallback, useLayoutEffect, useReducer, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { elementScroll, observeElementOffset, observeElementRect, Virtualizer, type PartialKeys, type VirtualItem, type VirtualizerOptions } from '@tanstack/react-virtual';

// How a list places its rows: each at its own offset ('placed'), or one under the other in the
// page's flow ('flow'), after the space of the rows above them, in an element as tall as the
// whole list. In a flow list a drawn row that changes height moves the rows under it by itself,
// and only the element's height follows (written to it, not drawn).
export type RowPlacement = 'placed' | 'flow';

// Rows beyond each edge of the visible ones that must be drawn for a scroll to draw nothing.
const SPARE_ROWS = 1;

export type DrawnVirtualizer = Virtualizer<HTMLElement, Element>;

interface Drawn {
  items: VirtualItem[];
  total: number;
  count: number;
}

// The space a flow list leaves above each drawn row, from the list's start or from the row drawn
// before it: what the rows not drawn take.
export function flowGaps(items: readonly VirtualItem[], scrollMargin: number): number[] {
  const above: number[] = [];
  let end = scrollMargin;
  for (const item of items) {
    above.push(item.start - end);
    end = item.end;
  }
  return above;
}

const near = (a: number, b: number) => Math.abs(a - b) < 0.5;

type Verdict = 'same' | 'taller' | 'draw';

// Would drawing the list again draw what it drew? The visible rows are the virtualizer's range as
// of now; the drawn rows are placed by the measurements as of now. A flow list whose rows keep
// their places and whose height alone changed is 'taller'.
function drawnStill(instance: DrawnVirtualizer, drawn: Drawn | null, placement: RowPlacement, overscan: number): Verdict {
  const { count, scrollMargin } = instance.options;
  if (!drawn || count !== drawn.count) return 'draw';
  instance.calculateRange();
  const range = instance.range;
  const items = drawn.items;
  if (!range) return items.length === 0 ? 'same' : 'draw';
  if (items.length === 0) return 'draw';
  // The drawn rows are one run, with perhaps the focused row apart from it.
  const from = Math.max(0, range.startIndex - SPARE_ROWS);
  const to = Math.min(count - 1, range.endIndex + SPARE_ROWS);
  const at = items.findIndex((item) => item.index === from);
  if (at < 0) return 'draw';
  let first = at;
  while (first > 0 && items[first - 1].index === items[first].index - 1) first--;
  let last = at;
  while (last + 1 < items.length && items[last + 1].index === items[last].index + 1) last++;
  if (items[last].index < to || from - items[first].index > 2 * overscan || items[last].index - to > 2 * overscan) return 'draw';

  const measured = instance.measurementsCache;
  const now: VirtualItem[] = [];
  for (const item of items) {
    const current = measured[item.index];
    if (current === undefined || current.key !== item.key) return 'draw';
    now.push(current);
  }
  const total = instance.getTotalSize();
  if (placement === 'placed') return near(total, drawn.total) && now.every((item, k) => near(item.start, items[k].start)) ? 'same' : 'draw';
  const before = flowGaps(items, scrollMargin);
  const after = flowGaps(now, scrollMargin);
  if (!before.every((gap, k) => near(gap, after[k]))) return 'draw';
  return near(total, drawn.total) ? 'same' : 'taller';
}

// What this binding reaches of the virtualizer's own state. The library works every row's place
// out again from the first row whenever the number of rows changes; a list that grew at its end
// tells which rows it kept, and their places are kept with them.
interface PlaceInternals {
  pendingMin: number | null;
  builtMeasurementOptions: unknown;
  getMeasurementOptions: () => Record<string, unknown>;
  _singleLaneMeasurements: unknown;
  lanesSettling: boolean;
  lanesChangedFlag: boolean;
}

function hasPlaceInternals(instance: object): boolean {
  const inner = instance as Partial<PlaceInternals>;
  return typeof inner.getMeasurementOptions === 'function' && 'pendingMin' in inner && 'builtMeasurementOptions' in inner && '_singleLaneMeasurements' in inner;
}

// Sets the virtualizer's options; when only the rows changed, the list grew (or kept its
// length), and the rows before `unchangedBefore` are the same rows at the same estimates, their
// places are kept and only the rest are worked out. Anything else is worked out whole.
export function setOptionsKeepingPlaces(instance: DrawnVirtualizer, options: VirtualizerOptions<HTMLElement, Element>, unchangedBefore: number | undefined): void {
  const inner = instance as unknown as PlaceInternals;
  const previous = instance.options as VirtualizerOptions<HTMLElement, Element> | undefined;
  if (previous === undefined || unchangedBefore === undefined || !hasPlaceInternals(instance)) {
    instance.setOptions(options);
    return;
  }
  const built = inner.getMeasurementOptions() === inner.builtMeasurementOptions && inner._singleLaneMeasurements != null && !inner.lanesSettling && !inner.lanesChangedFlag;
  // The first row a measurement since the last working-out changed, if any.
  const pending = inner.pendingMin;
  instance.setOptions(options);
  if (!built) return;
  const next = inner.getMeasurementOptions();
  const was = inner.builtMeasurementOptions as Record<string, unknown>;
  if (next === was || (next.count as number) < previous.count) return;
  for (const key of Object.keys(next)) if (key !== 'count' && key !== 'getItemKey' && next[key] !== was[key]) return;
  inner.pendingMin = Math.min(unchangedBefore, previous.count, pending ?? Number.POSITIVE_INFINITY);
}

// Rows a list's table of places has room for beyond its last one: the library makes a new table,
// and copies the old one into it, whenever the list grows past its table, and a new table of a
// long list (fresh memory, every page of it) costs a poll more than the rows it brings.
const roomFor = (count: number) => count + Math.max(64, count >> 2);

interface PlaceTable {
  _singleLaneMeasurements: { flat: Float64Array; items: unknown[] } | null;
}

// The library copies its table of row keys whole before it works out the rows from the first
// one that changed (a poll's new rows, a row measured): at 50,000 rows that copy was the poll's
// largest cost that grew with the list. It writes the rows from that one on in place, as it
// does in its table of places, so the copy keeps nothing the list still reads. A copy of a part
// is still a copy.
function copyNothing(this: unknown[], ...range: [start?: number, end?: number]): unknown[] {
  return range.length === 0 ? this : Array.prototype.slice.apply(this, range);
}

// Gives the virtualizer's table of places room for rows to come, once it is full, and lets its
// table of keys be written in place. The places already worked out are copied over; the library
// reads only the rows the list has and writes the next ones in place while the table has room.
export function reserveRoom(instance: DrawnVirtualizer): void {
  const table = (instance as unknown as Partial<PlaceTable>)._singleLaneMeasurements;
  const count = instance.options.count;
  if (!table || !(table.flat instanceof Float64Array) || !Array.isArray(table.items) || table.items.length !== count) return;
  if (!Object.prototype.hasOwnProperty.call(table.items, 'slice')) Object.defineProperty(table.items, 'slice', { value: copyNothing, configurable: true });
  if (table.flat.length > count * 2) return;
  const flat = new Float64Array(roomFor(count) * 2);
  flat.set(table.flat.subarray(0, count * 2));
  table.flat = flat;
}

// A smooth scroll leaves the rows it draws far from its target unmeasured (the library skips
// them so that the scroll does not shift under way), and their sizes as drawn are not reported
// again: once the scroll settles, the rows still drawn are measured. `adjust` keeps the rows in
// view where the scroll meant them, by the library's own rule for rows measured above the view;
// a flow list's rows already lie at their real sizes, so a scroll cut short (by the user) leaves
// its view where it is.
function measureDrawnRows(instance: DrawnVirtualizer, adjust: boolean): void {
  if (instance.options.useCachedMeasurements) return;
  const kept = instance.shouldAdjustScrollPositionOnItemSizeChange;
  if (!adjust) instance.shouldAdjustScrollPositionOnItemSizeChange = () => false;
  try {
    for (const element of [...instance.elementsCache.values()]) {
      if (!element.isConnected) continue;
      const index = instance.indexFromElement(element);
      if (index < 0 || index >= instance.options.count) continue;
      const box = element.getBoundingClientRect();
      instance.resizeItem(index, instance.options.horizontal ? box.width : box.height);
    }
  } finally {
    instance.shouldAdjustScrollPositionOnItemSizeChange = kept;
  }
}

interface Settling {
  behavior?: ScrollBehavior;
  onSettled?: (reached: boolean) => void;
}

export type DrawnVirtualizerOptions = PartialKeys<VirtualizerOptions<HTMLElement, Element>, 'observeElementRect' | 'observeElementOffset' | 'scrollToFn'>;

export interface DrawnList {
  virtualizer: DrawnVirtualizer;
  // For a flow list's element that holds its rows: its height follows the rows' measurements.
  rowsRef: (element: HTMLElement | null) => void;
}

// `unchangedBefore`: the rows before it are the very rows of the previous draw, at the same
// estimates (see setOptionsKeepingPlaces).
export function useDrawnVirtualizer(options: DrawnVirtualizerOptions, placement: RowPlacement, unchangedBefore?: number): DrawnList {
  const [, redraw] = useReducer((draws: number) => draws + 1, 0);
  const drawn = useRef<Drawn | null>(null);
  const rows = useRef<HTMLElement | null>(null);
  // Rows measured as they are attached to the page are measured while React commits: whether
  // the list must be drawn again is asked once, when the commit's rows are all measured (or,
  // for a row measured outside a commit, right after its measuring).
  const measuring = useRef(false);
  const askAfterCommit = useRef(false);
  const settings = useRef({ placement, overscan: options.overscan ?? 1 });
  settings.current = { placement, overscan: options.overscan ?? 1 };

  // Draws the list again unless what it drew still holds; a flow list that only grew or shrank
  // takes its new height.
  const follow = (instance: DrawnVirtualizer, sync: boolean) => {
    const verdict = drawnStill(instance, drawn.current, settings.current.placement, settings.current.overscan);
    if (verdict === 'taller' && rows.current && drawn.current) {
      drawn.current.total = instance.getTotalSize();
      rows.current.style.height = `${drawn.current.total}px`;
      return;
    }
    if (verdict === 'same') return;
    if (sync) flushSync(redraw);
    else redraw();
  };
  // Rows measured while this runs are asked about once, by `askAfterMeasuring`.
  const measuringRows = (measure: () => void) => {
    measuring.current = true;
    try {
      measure();
    } finally {
      measuring.current = false;
    }
  };
  const askAfterMeasuring = (instance: DrawnVirtualizer, sync: boolean) => {
    if (!askAfterCommit.current) return;
    askAfterCommit.current = false;
    follow(instance, sync);
  };

  const resolved: VirtualizerOptions<HTMLElement, Element> = {
    observeElementRect,
    observeElementOffset,
    scrollToFn: elementScroll,
    ...options,
    onChange: (instance, sync) => {
      if (!measuring.current) {
        follow(instance, sync);
        return;
      }
      if (askAfterCommit.current) return;
      askAfterCommit.current = true;
      // A row the library measures again outside a commit (one attached after its draw) is asked
      // about once its measuring is done.
      queueMicrotask(() => askAfterMeasuring(instance, false));
    },
  };
  const [instance] = useState(() => {
    const created = new Virtualizer<HTMLElement, Element>(resolved);
    const measure = created.measureElement;
    created.measureElement = (node) => measuringRows(() => measure(node));
    // The scroll commands: a smooth one measures the drawn rows when it settles, before whoever
    // asked for it hears so (and lines something up by them). The rows' measuring is asked about
    // once, at its end (the helpers read only refs, so the first render's serve every render).
    const measuringAfter = <O extends Settling>(command: O | undefined): O | undefined => {
      if (command?.behavior !== 'smooth') return command;
      return {
        ...command,
        onSettled: (reached: boolean) => {
          measuringRows(() => measureDrawnRows(created, reached || settings.current.placement === 'placed'));
          askAfterMeasuring(created, true);
          command.onSettled?.(reached);
        },
      };
    };
    const { scrollToIndex, scrollToOffset, scrollBy, scrollToEnd } = created;
    created.scrollToIndex = (index, command) => scrollToIndex(index, measuringAfter(command));
    created.scrollToOffset = (offset, command) => scrollToOffset(offset, measuringAfter(command));
    created.scrollBy = (delta, command) => scrollBy(delta, measuringAfter(command));
    created.scrollToEnd = (command) => scrollToEnd(measuringAfter(command));
    return created;
  });
  setOptionsKeepingPlaces(instance, resolved, unchangedBefore);
  // What this render draws, for the next change to be compared with.
  drawn.current = { items: instance.getVirtualItems(), total: instance.getTotalSize(), count: instance.options.count };
  reserveRoom(instance);

  useLayoutEffect(() => instance._didMount(), [instance]);
  useLayoutEffect(() => instance._willUpdate());
  useLayoutEffect(() => askAfterMeasuring(instance, false));
  const rowsRef = useCallback((element: HTMLElement | null) => {
    rows.current = element;
  }, []);
  return { virtualizer: instance, rowsRef };
}
