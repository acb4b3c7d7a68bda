import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LONG_TEXT_LIMIT } from './long_text';
import { LongText, SHOW_WHOLE_TEXT } from './LongText';

afterEach(cleanup);

const LONG = Array.from({ length: 3_000 }, (_, i) => `line ${i} of a long outside text\n`).join('');
const showWhole = () => screen.queryByRole('button', { name: SHOW_WHOLE_TEXT });
// The drawn text, without the button after it.
const drawnOf = (element: HTMLElement) => element.firstElementChild?.textContent ?? '';

// Selects from `start` (a text node and an offset in it) to the end of `end`'s contents.
function select(start: [Node, number], end: Node): void {
  const range = document.createRange();
  range.setStart(...start);
  range.setEnd(end, end.childNodes.length);
  const selection = document.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
}

// What a copy from `target` puts into the clipboard, or null when the browser's own copy stands.
function copyFrom(target: Element): string | null {
  const data = new Map<string, string>();
  const clipboardData = { setData: (type: string, value: string) => void data.set(type, value) };
  const event = new Event('copy', { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'clipboardData', { value: clipboardData });
  target.dispatchEvent(event);
  return event.defaultPrevented ? (data.get('text/plain') ?? null) : null;
}

describe('a long text', () => {
  it('draws a short text whole, as text, with no button', () => {
    render(<LongText text={'<b>not markup</b>\nsecond line'} className="whitespace-pre-wrap" testId="t" />);
    const element = screen.getByTestId('t');
    expect(drawnOf(element)).toBe('<b>not markup</b>\nsecond line');
    expect(element.querySelector('b')).toBeNull();
    expect(element.className).toBe('whitespace-pre-wrap');
    expect(showWhole()).toBeNull();
  });

  it('draws its first 20,000 characters, and the whole in the same place on request', () => {
    render(<LongText as="p" text={LONG} className="whitespace-pre-wrap" testId="t" />);
    const element = screen.getByTestId('t');
    expect(element.tagName).toBe('P');
    expect(drawnOf(element)).toBe(LONG.slice(0, LONG_TEXT_LIMIT));
    fireEvent.click(showWhole()!);
    expect(screen.getByTestId('t')).toBe(element);
    expect(drawnOf(element)).toBe(LONG);
    expect(showWhole()).toBeNull();
  });

  it('stays whole when drawn again under the key it was asked for by', () => {
    const first = render(<LongText text={LONG} testId="t" keepWholeAs="chat:m1" />);
    fireEvent.click(showWhole()!);
    first.unmount();
    render(<LongText text={LONG} testId="t" keepWholeAs="chat:m1" />);
    expect(drawnOf(screen.getByTestId('t'))).toBe(LONG);
    cleanup();
    render(<LongText text={LONG} testId="t" keepWholeAs="chat:m2" />);
    expect(drawnOf(screen.getByTestId('t'))).toBe(LONG.slice(0, LONG_TEXT_LIMIT));
  });
});

describe('copying a cut text', () => {
  const drawnNode = (element: HTMLElement) => element.firstElementChild!.firstChild!;

  it.each<[string, (element: HTMLElement, before: HTMLElement, after: HTMLElement) => [[Node, number], Node], (text: string) => string | null]>([
    ['all of it, button and all, copies the whole text', (element) => [[drawnNode(element), 0], element], (text) => text],
    ['from the middle of the drawn part copies the rest of the whole text', (element) => [[drawnNode(element), 100], element], (text) => text.slice(100)],
    ['to the last drawn character copies the whole rest', (element) => [[drawnNode(element), 5], element.firstElementChild!], (text) => text.slice(5)],
    ['from the text before it takes that text, then the whole', (element, before) => [[before.firstChild!, 2], element], (text) => `fore${text}`],
    ['across it takes the text after it too', (_element, before, after) => [[before.firstChild!, 0], after], (text) => `before${text}after`],
  ])('a selection %s', (_name, selection, expected) => {
    render(
      <div>
        <span data-testid="before">before</span>
        <LongText text={LONG} testId="t" />
        <span data-testid="after">after</span>
      </div>,
    );
    const [start, end] = selection(screen.getByTestId('t'), screen.getByTestId('before'), screen.getByTestId('after'));
    select(start, end);
    expect(copyFrom(start[0].parentElement!)).toBe(expected(LONG));
  });

  it('a selection inside the drawn part, short of the cut, copies as the browser does', () => {
    render(<LongText text={LONG} testId="t" />);
    const node = drawnNode(screen.getByTestId('t'));
    const range = document.createRange();
    range.setStart(node, 10);
    range.setEnd(node, 50);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    expect(copyFrom(screen.getByTestId('t'))).toBeNull();
  });

  it('once drawn whole a copy gives the text as it reads, pieces and all, and once gone the browser\'s own', () => {
    const { unmount } = render(<LongText text={LONG} testId="t" />);
    fireEvent.click(showWhole()!);
    const element = screen.getByTestId('t');
    select([drawnNode(element), 0], element);
    expect(copyFrom(element)).toBe(LONG);
    unmount();
    expect(copyFrom(document.body)).toBeNull();
  });
});

describe('a long text drawn whole', () => {
  // 10 MB in lines of words, as people's texts break.
  const HUGE = 'a line of a pitch that is very long indeed, words and words\n'.repeat(175_000);
  const watchers = new Set<{ callback: IntersectionObserverCallback; targets: Set<Element> }>();
  class Watcher {
    private readonly own: { callback: IntersectionObserverCallback; targets: Set<Element> };
    constructor(callback: IntersectionObserverCallback) {
      this.own = { callback, targets: new Set() };
      watchers.add(this.own);
    }
    observe(target: Element) {
      this.own.targets.add(target);
    }
    disconnect() {
      watchers.delete(this.own);
    }
  }
  // The piece comes near the view.
  function bringNear(index: number) {
    act(() => {
      for (const watcher of [...watchers]) {
        const target = [...watcher.targets].find((element) => element.getAttribute('data-piece') === String(index));
        if (target) watcher.callback([{ target, isIntersecting: true } as unknown as IntersectionObserverEntry], watcher as unknown as IntersectionObserver);
      }
    });
  }
  const pieces = (element: HTMLElement) => [...element.firstElementChild!.children] as HTMLElement[];
  const drawnPieces = (element: HTMLElement) => pieces(element).filter((piece) => piece.dataset.drawn === 'true').map((piece) => Number(piece.dataset.piece));

  beforeEach(() => {
    vi.stubGlobal('IntersectionObserver', Watcher);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    watchers.clear();
  });

  it('draws the part drawn before and the next piece, the others as space, each when it comes near the view', () => {
    render(<LongText text={HUGE} className="whitespace-pre-wrap" testId="t" />);
    fireEvent.click(showWhole()!);
    const element = screen.getByTestId('t');
    const all = pieces(element);
    expect(all.length).toBeGreaterThan(400);
    expect(drawnPieces(element)).toEqual([0, 1]);
    expect(all[0].textContent).toBe(HUGE.slice(0, LONG_TEXT_LIMIT));
    expect(all[2].textContent).toBe('');
    expect(all[2].style.height).not.toBe('');

    const last = all.length - 1;
    bringNear(last);
    expect(drawnPieces(element)).toEqual([0, 1, last]);
    expect(HUGE.endsWith(pieces(element)[last].textContent!)).toBe(true);
    bringNear(2);
    expect(drawnPieces(element)).toEqual([0, 1, 2, last]);
    const start = pieces(element).slice(0, 3).map((piece) => piece.textContent).join('');
    expect(start.length).toBeGreaterThan(2 * LONG_TEXT_LIMIT);
    expect(HUGE.startsWith(start)).toBe(true);
  });

  it.each<[string, (element: HTMLElement) => [[Node, number], Node], (text: string, element: HTMLElement) => string | null]>([
    ['all of it copies the whole text', (element) => [[pieces(element)[0].firstChild!, 0], element], (text) => text],
    ['from inside the second piece copies the rest of the whole text', (element) => [[pieces(element)[1].firstChild!, 7], element], (text, element) => text.slice(pieces(element)[0].textContent!.length + 7)],
    // The browser's own copy would put a line break between the two pieces.
    ['across drawn pieces alone copies the text it spans, as it reads', (element) => [[pieces(element)[0].firstChild!, 3], pieces(element)[1]], (text, element) => text.slice(3, pieces(element)[0].textContent!.length + pieces(element)[1].textContent!.length)],
  ])('a selection %s', (_name, selection, expected) => {
    render(<LongText text={HUGE} testId="t" />);
    fireEvent.click(showWhole()!);
    const element = screen.getByTestId('t');
    const [start, end] = selection(element);
    select(start, end);
    expect(copyFrom(element)).toBe(expected(HUGE, element));
  });
});
