import { describe, expect, it } from 'vitest';
import { Virtualizer, type VirtualizerOptions } from '@tanstack/react-virtual';
import { act, renderHook } from '@testing-library/react';
import { flowGaps, reserveRoom, setOptionsKeepingPlaces, useDrawnVirtualizer, type DrawnVirtualizerOptions, type RowPlacement } from './useDrawnVirtualizer';

type Options = VirtualizerOptions<HTMLElement, Element>;

function optionsFor(keys: string[], sizes: number[], extra: Partial<Options> = {}): Options {
  return {
    count: keys.length,
    getItemKey: (index) => keys[index],
    estimateSize: (index) => sizes[index],
    getScrollElement: () => null,
    scrollToFn: () => {},
    observeElementRect: () => {},
    observeElementOffset: () => {},
    ...extra,
  };
}

const places = (virtualizer: Virtualizer<HTMLElement, Element>) => virtualizer.measurementsCache.map((item) => [item.key, item.start, item.size]);

// A list of 500 rows of varied estimates, some of them measured; then one change, given to a
// virtualizer that keeps the places it may and to one that works them all out again.
function afterChange(change: (keys: string[], sizes: number[]) => { keys: string[]; sizes: number[]; unchangedBefore: number; extra?: Partial<Options>; measureAfter?: [number, number][] }, measureFirst: [number, number][] = []) {
  const keys = Array.from({ length: 500 }, (_, index) => `row-${index}`);
  const sizes = keys.map((_, index) => 20 + ((index * 7) % 30));
  const kept = new Virtualizer(optionsFor(keys, sizes));
  const whole = new Virtualizer(optionsFor(keys, sizes));
  for (const virtualizer of [kept, whole]) {
    virtualizer.getTotalSize();
    virtualizer.resizeItem(3, 61);
    virtualizer.resizeItem(250, 90);
    virtualizer.getTotalSize();
    for (const [index, size] of measureFirst) virtualizer.resizeItem(index, size);
  }
  // The list as drawn: its table of places has room for rows to come.
  reserveRoom(kept);
  const next = change(keys, sizes);
  setOptionsKeepingPlaces(kept, optionsFor(next.keys, next.sizes, next.extra), next.unchangedBefore);
  whole.setOptions(optionsFor(next.keys, next.sizes, next.extra));
  kept.getTotalSize();
  whole.getTotalSize();
  // Rows measured once the list has been drawn again (its places read, as a draw reads them).
  if (next.measureAfter) {
    places(kept);
    reserveRoom(kept);
    for (const virtualizer of [kept, whole]) for (const [index, size] of next.measureAfter) virtualizer.resizeItem(index, size);
  }
  return { kept: places(kept), whole: places(whole), total: [kept.getTotalSize(), whole.getTotalSize()] };
}

describe('setOptionsKeepingPlaces', () => {
  it.each<[string, Parameters<typeof afterChange>[0], [number, number][]]>([
    ['rows appended', (keys, sizes) => ({ keys: [...keys, 'new-1', 'new-2'], sizes: [...sizes, 33, 44], unchangedBefore: 500 }), []],
    ['rows appended after a row was measured since the last working-out', (keys, sizes) => ({ keys: [...keys, 'new-1'], sizes: [...sizes, 33], unchangedBefore: 500 }), [[120, 75]]],
    ['a row changed in the middle', (keys, sizes) => ({ keys: keys.map((key, index) => (index === 300 ? 'other' : key)), sizes: sizes.map((size, index) => (index === 300 ? 99 : size)), unchangedBefore: 300 }), []],
    ['the last row sent again with another estimate', (keys, sizes) => ({ keys, sizes: sizes.map((size, index) => (index === 499 ? 80 : size)), unchangedBefore: 499 }), []],
    ['rows removed', (keys, sizes) => ({ keys: keys.slice(0, 400), sizes: sizes.slice(0, 400), unchangedBefore: 400 }), []],
    ['rows appended past the room the table had', (keys, sizes) => ({ keys: [...keys, ...keys.slice(0, 200).map((key) => `${key}-again`)], sizes: [...sizes, ...sizes.slice(0, 200)], unchangedBefore: 500 }), [[499, 70]]],
    ['rows appended while the list moved down', (keys, sizes) => ({ keys: [...keys, 'new-1'], sizes: [...sizes, 33], unchangedBefore: 500, extra: { scrollMargin: 40 } }), []],
    ['rows appended, then measured, and a row far above them', (keys, sizes) => ({ keys: [...keys, 'new-1', 'new-2'], sizes: [...sizes, 33, 44], unchangedBefore: 500, measureAfter: [[501, 70], [500, 12], [40, 95]] }), []],
  ])('%s: every row where working them all out puts it', (_name, change, measureFirst) => {
    const { kept, whole, total } = afterChange(change, measureFirst);
    expect(kept).toEqual(whole);
    expect(total[0]).toBe(total[1]);
  });

  it('works out only the appended rows', () => {
    const keys = Array.from({ length: 500 }, (_, index) => `row-${index}`);
    const asked: number[] = [];
    const estimate = (index: number) => {
      asked.push(index);
      return 24;
    };
    const virtualizer = new Virtualizer({ ...optionsFor(keys, []), estimateSize: estimate });
    virtualizer.getTotalSize();
    asked.length = 0;
    const longer = [...keys, 'new-1', 'new-2'];
    setOptionsKeepingPlaces(virtualizer, { ...optionsFor(longer, []), estimateSize: estimate }, 500);
    expect(virtualizer.getTotalSize()).toBe(502 * 24);
    expect(asked).toEqual([500, 501]);
  });
});

describe('flowGaps', () => {
  const item = (index: number, start: number, size: number) => ({ index, key: `k${index}`, start, size, end: start + size, lane: 0 });
  it.each<[string, ReturnType<typeof item>[], number, number[]]>([
    ['nothing drawn', [], 0, []],
    ['a run in the middle', [item(10, 200, 20), item(11, 220, 30)], 0, [200, 0]],
    ['a run after the list’s margin', [item(0, 16, 20), item(1, 36, 20)], 16, [0, 0]],
    ['the focused row kept apart from the run', [item(2, 40, 20), item(30, 600, 20), item(31, 620, 20)], 0, [40, 540, 0]],
  ])('%s', (_name, items, margin, gaps) => {
    expect(flowGaps(items, margin)).toEqual(gaps);
  });
});

describe('useDrawnVirtualizer', () => {
  // A list of `count` rows of 20 px, 200 px of it in view, in a scroller of the page.
  function listOptions(scroller: HTMLElement, count: number, extra: Partial<Options>): DrawnVirtualizerOptions {
    return {
      count,
      estimateSize: () => 20,
      getItemKey: (index) => `row-${index}`,
      getScrollElement: () => scroller,
      observeElementRect: (_instance, report) => report({ width: 300, height: 200 }),
      overscan: 2,
      ...extra,
    };
  }

  it('draws again when a row measured outside a commit moves the drawn rows', async () => {
    const scroller = document.createElement('div');
    document.body.append(scroller);
    const sizes = new Map<number, number>();
    let renders = 0;
    const { result, unmount } = renderHook(() => {
      renders += 1;
      return useDrawnVirtualizer(
        listOptions(scroller, 100, {
          observeElementOffset: (_instance, report) => report(0, false),
          measureElement: (element) => sizes.get(Number(element.getAttribute('data-index'))) ?? 20,
        }),
        'placed',
      );
    });
    const row = document.createElement('div');
    row.setAttribute('data-index', '3');
    scroller.append(row);
    sizes.set(3, 60);
    const before = renders;
    act(() => result.current.virtualizer.measureElement(row));
    await act(async () => {
      await Promise.resolve();
    });
    expect(renders).toBeGreaterThan(before);
    expect(result.current.virtualizer.getVirtualItems().find((item) => item.index === 4)?.start).toBe(3 * 20 + 60);
    unmount();
    scroller.remove();
  });

  // The library measures no row drawn far from a smooth scroll's target while it runs, and the
  // row's size is not reported again; its stale size put a long channel's end short of the view.
  it.each<[RowPlacement, boolean]>([
    ['placed', true],
    ['flow', false],
  ])('a %s list measures a row drawn during a smooth scroll once the scroll is over (view moved: %s)', async (placement, moved) => {
    const scroller = document.createElement('div');
    document.body.append(scroller);
    const offsets: number[] = [];
    const { result, unmount } = renderHook(() =>
      useDrawnVirtualizer(
        listOptions(scroller, 1000, {
          observeElementOffset: (_instance, report) => report(400, false),
          scrollToFn: (offset, { adjustments = 0 }) => offsets.push(offset + adjustments),
          measureElement: () => 20,
        }),
        placement,
      ),
    );
    const virtualizer = result.current.virtualizer;
    const row = document.createElement('div');
    row.setAttribute('data-index', '3');
    row.getBoundingClientRect = () => ({ height: 65, width: 300 }) as DOMRect;
    scroller.append(row);
    let settled: boolean | undefined;
    act(() => virtualizer.scrollToIndex(999, { behavior: 'smooth', onSettled: (reached) => (settled = reached) }));
    act(() => virtualizer.measureElement(row));
    expect(virtualizer.measurementsCache[3].size).toBe(20);
    // The scroll is cut short of its target.
    offsets.length = 0;
    act(() => virtualizer.cancelScroll());
    await act(async () => {
      await Promise.resolve();
    });
    expect(settled).toBe(false);
    expect(virtualizer.measurementsCache[3].size).toBe(65);
    expect(virtualizer.measurementsCache[4].start).toBe(3 * 20 + 65);
    expect(offsets.some((offset) => offset === 400 + 45)).toBe(moved);
    unmount();
    scroller.remove();
  });
});
