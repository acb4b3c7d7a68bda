// Long lists keep only the rows near the viewport in the page; the rest are space of the height
// they were measured at (or estimated, before they were ever shown). Every windowed list of the
// page goes through this hook, so they share one library (@tanstack/react-virtual) and one set of
// habits: rows keyed by their record, measured as they are drawn, a few rows drawn beyond each
// edge, the list drawn again only when what it draws would change (useDrawnVirtualizer), and the
// row that holds the keyboard focus kept in the page while it is scrolled away.
import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useReducer, useRef, useState, type FocusEvent, type RefObject } from 'react';
import { defaultRangeExtractor, type Range, type Virtualizer, type VirtualizerOptions } from '@tanstack/react-virtual';
import { useDrawnVirtualizer, type RowPlacement } from './useDrawnVirtualizer';

// jsdom lays nothing out: every element is 0 px high. A test gives the lists a viewport of this
// size, every row its estimated height, and scrolling that moves `scrollTop`.
export interface TestViewport {
  width: number;
  height: number;
}
export const TestViewportContext = createContext<TestViewport | null>(null);

const INDEX_ATTRIBUTE = 'data-index';
const OVERSCAN = 6;
// A list this short is drawn whole: every row measured, it lies exactly as it would unwindowed
// (to the fraction of a pixel, where estimated rows would shift it), at a cost of a few rows.
const DRAWN_WHOLE_UP_TO = 60;

export interface WindowedListOptions {
  count: number;
  estimateSize: (index: number) => number;
  keyOf: (index: number) => string;
  getScrollElement: () => HTMLElement | null;
  // Where the list starts inside the scrolling element's content.
  scrollMargin?: number;
  overscan?: number;
  // Where the scroller is put when the list first appears (the list's own estimate of its
  // length is at hand then).
  initialOffset?: (totalSize: number) => number;
  // How far short of the scroller's very end a scroll to the last row stops (negative: the
  // scroller's own padding below the list stays out of view).
  scrollPaddingEnd?: number;
  // How the list places its rows (see useDrawnVirtualizer): each at its offset by default.
  placement?: RowPlacement;
  // The rows before this index are the very rows of the list's previous render, at the same
  // estimates: a list that grew at its end keeps their places rather than working them out again.
  unchangedBefore?: number;
}

export type WindowedVirtualizer = Virtualizer<HTMLElement, Element>;

// A row's height as laid out, fractions and all, so that rows placed one under the other take
// the very places they would take in the page's flow. A row drawn again keeps its measured
// height without laying the page out to read it.
const measureExactly: NonNullable<VirtualizerOptions<HTMLElement, Element>['measureElement']> = (element, entry, instance) => {
  const box = entry?.borderBoxSize?.[0];
  if (box) return box.blockSize;
  if (!entry) {
    const known = instance.itemSizeCache.get(instance.options.getItemKey(instance.indexFromElement(element)));
    if (known !== undefined) return known;
  }
  return element.getBoundingClientRect().height;
};

export interface WindowedList {
  virtualizer: WindowedVirtualizer;
  // For the element that holds the rows: keeps the focused row drawn.
  onFocus: (event: FocusEvent<HTMLElement>) => void;
  onBlur: (event: FocusEvent<HTMLElement>) => void;
  // For a flow list's element that holds the rows (see useDrawnVirtualizer).
  rowsRef: (element: HTMLElement | null) => void;
}

function indexOf(target: EventTarget | null): number | null {
  const row = target instanceof Element ? target.closest(`[${INDEX_ATTRIBUTE}]`) : null;
  const index = row ? Number(row.getAttribute(INDEX_ATTRIBUTE)) : NaN;
  return Number.isInteger(index) ? index : null;
}

function testViewportOptions(viewport: TestViewport): Partial<VirtualizerOptions<HTMLElement, Element>> {
  return {
    useCachedMeasurements: true,
    observeElementRect: (instance, report) => {
      const element = instance.scrollElement;
      if (element) {
        Object.defineProperty(element, 'clientHeight', { configurable: true, get: () => viewport.height });
        Object.defineProperty(element, 'clientWidth', { configurable: true, get: () => viewport.width });
        Object.defineProperty(element, 'scrollHeight', { configurable: true, get: () => Math.max(instance.getTotalSize() + instance.options.scrollMargin, viewport.height) });
      }
      report(viewport);
    },
    scrollToFn: (offset, { adjustments = 0 }, instance) => {
      const element = instance.scrollElement;
      if (!element) return;
      element.scrollTop = Math.max(0, Math.min(offset + adjustments, element.scrollHeight - element.clientHeight));
      element.dispatchEvent(new Event('scroll'));
    },
  };
}

export function useWindowedList({ count, estimateSize, keyOf, getScrollElement, scrollMargin = 0, overscan = OVERSCAN, initialOffset, scrollPaddingEnd = 0, placement = 'placed', unchangedBefore }: WindowedListOptions): WindowedList {
  const testViewport = useContext(TestViewportContext);
  const focused = useRef<{ index: number; key: string } | null>(null);
  const keys = useRef(keyOf);
  keys.current = keyOf;
  const counted = useRef(count);
  counted.current = count;

  // The focused row stays drawn wherever the list is scrolled, so the focus is not lost and the
  // keyboard goes on from it.
  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range);
    const kept = focused.current;
    if (!kept) return indexes;
    let index = kept.index < counted.current && keys.current(kept.index) === kept.key ? kept.index : -1;
    if (index < 0) {
      for (let i = 0; i < counted.current; i++) {
        if (keys.current(i) === kept.key) {
          index = i;
          break;
        }
      }
    }
    if (index < 0) {
      focused.current = null;
      return indexes;
    }
    kept.index = index;
    if (indexes.includes(index)) return indexes;
    return [...indexes, index].sort((a, b) => a - b);
  }, []);

  const test = useMemo(() => (testViewport ? testViewportOptions(testViewport) : { measureElement: measureExactly }), [testViewport]);
  const { virtualizer, rowsRef } = useDrawnVirtualizer({
    count,
    estimateSize,
    getItemKey: keyOf,
    getScrollElement,
    scrollMargin,
    overscan: count <= DRAWN_WHOLE_UP_TO ? count : overscan,
    rangeExtractor,
    indexAttribute: INDEX_ATTRIBUTE,
    scrollPaddingEnd,
    initialOffset: initialOffset ? (instance) => initialOffset(instance.getTotalSize()) : undefined,
    ...test,
  }, placement, unchangedBefore);

  // A scroller that a parent draws in the same commit as the list is attached only after the
  // list's own effects have run, so the list would find no scroller and draw nothing. It looks
  // again once, when this commit is done and before it is painted.
  const [, lookAgain] = useReducer((tries: number) => tries + 1, 0);
  const lookedAgain = useRef(false);
  useLayoutEffect(() => {
    if (virtualizer.scrollElement !== null) lookedAgain.current = false;
    else if (!lookedAgain.current) {
      lookedAgain.current = true;
      lookAgain();
    }
  });

  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    const index = indexOf(event.target);
    focused.current = index === null ? null : { index, key: keys.current(index) };
  }, []);
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    if (indexOf(event.relatedTarget) === null) focused.current = null;
  }, []);

  return { virtualizer, onFocus, onBlur, rowsRef };
}

// How far below the top of its scrolling element's content a list starts, measured after every
// render of the list (what lies above it may have changed) and whenever the scroller or the
// list's parent changes size. In a test's viewport nothing is laid out, and the list starts at 0.
export function useOffsetWithin(list: RefObject<HTMLElement | null>, getScroller: () => HTMLElement | null): number {
  const laidOut = useContext(TestViewportContext) === null;
  const [offset, setOffset] = useState(0);
  const scrollerRef = useRef(getScroller);
  scrollerRef.current = getScroller;

  const measure = useCallback(() => {
    const element = list.current;
    const scroller = scrollerRef.current();
    if (!laidOut || !element || !scroller) return;
    const next = Math.round(element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop - scroller.clientTop);
    setOffset((current) => (current === next ? current : next));
  }, [list, laidOut]);

  useLayoutEffect(measure);

  useLayoutEffect(() => {
    const element = list.current;
    const scroller = scrollerRef.current();
    if (!element || !scroller || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => measure());
    observer.observe(scroller);
    if (element.parentElement && element.parentElement !== scroller) observer.observe(element.parentElement);
    return () => observer.disconnect();
  }, [list, measure]);

  return offset;
}

// The element that scrolls a list laid out in the page's flow: its nearest ancestor that scrolls
// vertically, else the document's scroller.
export function scrollParentOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return (element.ownerDocument.scrollingElement as HTMLElement | null) ?? element.ownerDocument.documentElement;
}
