// An outside text (a message, a pitch, a release note, a feedback or task text) drawn as text, at
// first only its first LONG_TEXT_LIMIT characters with "Show the whole text", which draws the
// rest in the same place, in pieces: each piece is drawn when it comes near the view, and until
// then it is space of about its height. Copying copies the whole text (long_text_copy). The
// element keeps the caller's classes, so `white-space: pre-wrap` and the like stay where they
// were; in a windowed list the row is measured as it is drawn, and measured again when it grows.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { cutLongText, LONG_TEXT_LIMIT, pieceEnds } from './long_text';
import { registerCutText, registerPiecedText } from './long_text_copy';

export const SHOW_WHOLE_TEXT = 'Show the whole text';

// What a text drawn in pieces of its own (a chat message's code) gives: the pieces for the
// first `limit` characters it shows, or for all of them, and how many characters were drawn.
export interface DrawnText {
  node: ReactNode;
  cut: boolean;
  drawnLength: number;
}

export interface LongTextProps {
  // The whole text as it reads on the page: what a copy of it gives. A text drawn in pieces
  // gives it on demand (keep the function the same while the text is).
  text: string | (() => string);
  as?: 'div' | 'p' | 'span';
  className?: string;
  testId?: string;
  // Draws the text in pieces of its own; plain text by default. `limit` is null for the whole text.
  draw?: (limit: number) => DrawnText;
  // Draws the characters from `from` to `to` of the text as it reads, for a text drawn whole.
  drawRange?: (from: number, to: number) => ReactNode;
  // A text whose row a windowed list may drop and draw again stays whole once asked for.
  keepWholeAs?: string;
}

// The texts drawn whole on request, by the key their caller gave (a few at most).
const drawnWhole = new Set<string>();

// The pieces drawn at once: the part drawn before the request and the one after it.
const DRAWN_AT_ONCE = 2;
// A piece is drawn when it comes within this much of the view.
const AHEAD = '100% 0px';
// A piece not drawn yet, before a drawn one was measured: lines of about this many characters.
const GUESSED_LINE_CHARS = 80;

function plain(text: string, limit: number): DrawnText {
  const { shown, cut } = cutLongText(text, limit);
  return { node: shown, cut, drawnLength: shown.length };
}

export function LongText({ text, as: Tag = 'div', className, testId, draw, drawRange, keepWholeAs }: LongTextProps) {
  const [whole, setWhole] = useState(() => keepWholeAs !== undefined && drawnWhole.has(keepWholeAs));
  // A ref, not state: the element is read by effects only, and a row of a long list drawn twice
  // on mount (once more for its own element) was a good part of a poll's cost.
  const element = useRef<HTMLElement | null>(null);
  const attach = useCallback((node: HTMLElement | null) => {
    element.current = node;
  }, []);
  const drawn = whole ? null : draw ? draw(LONG_TEXT_LIMIT) : plain(typeof text === 'string' ? text : text(), LONG_TEXT_LIMIT);
  const cut = drawn?.cut ?? false;
  const drawnLength = drawn?.drawnLength ?? 0;

  useEffect(() => {
    const shownIn = element.current;
    if (!cut || !shownIn) return;
    return registerCutText({ element: shownIn, whole: typeof text === 'string' ? () => text : text, drawnLength });
  }, [cut, text, drawnLength]);

  const showWhole = () => {
    if (keepWholeAs !== undefined) drawnWhole.add(keepWholeAs);
    setWhole(true);
  };

  return (
    <Tag ref={attach} className={className} data-testid={testId}>
      {drawn ? <span>{drawn.node}</span> : <Pieces text={text} drawRange={drawRange} element={element} />}
      {cut && (
        <span className="mt-1 block whitespace-normal">
          <button type="button" onClick={showWhole} className="rounded border border-slate-600 px-2 py-0.5 text-xs font-semibold text-indigo-300 hover:bg-slate-800 hover:text-indigo-200">
            {SHOW_WHOLE_TEXT}
          </button>
        </span>
      )}
    </Tag>
  );
}

interface PiecesProps {
  text: string | (() => string);
  drawRange?: (from: number, to: number) => ReactNode;
  element: RefObject<HTMLElement | null>;
}

// The whole text, in pieces. A text of one piece is drawn as it was before, in one run.
function Pieces({ text, drawRange, element }: PiecesProps) {
  const whole = useMemo(() => (typeof text === 'string' ? text : text()), [text]);
  const ends = useMemo(() => pieceEnds(whole, LONG_TEXT_LIMIT), [whole]);
  const [shown, setShown] = useState(() => new Set(Array.from({ length: Math.min(DRAWN_AT_ONCE, ends.length) }, (_, i) => i)));
  const [pxPerChar, setPxPerChar] = useState<number | null>(null);
  const holder = useRef<HTMLSpanElement>(null);
  const starts = (index: number) => (index === 0 ? 0 : ends[index - 1]);

  // Without a way to see what is near the view every piece is drawn.
  const watching = typeof IntersectionObserver !== 'undefined';
  useEffect(() => {
    const root = holder.current;
    if (!watching || !root) return;
    const observer = new IntersectionObserver(
      (seen) => {
        const near = seen.filter((entry) => entry.isIntersecting).map((entry) => Number((entry.target as HTMLElement).dataset.piece));
        if (near.length > 0) setShown((current) => (near.every((index) => current.has(index)) ? current : new Set([...current, ...near])));
      },
      { rootMargin: AHEAD },
    );
    for (const piece of root.querySelectorAll('[data-piece][data-drawn="false"]')) observer.observe(piece);
    return () => observer.disconnect();
  }, [watching, shown, ends]);

  // The space a piece not drawn takes follows the first piece as laid out.
  useLayoutEffect(() => {
    const first = holder.current?.querySelector('[data-piece="0"]');
    const height = first?.getBoundingClientRect().height ?? 0;
    if (height > 0 && ends[0] > 0) setPxPerChar((current) => current ?? height / ends[0]);
  }, [ends]);

  useEffect(() => {
    const root = holder.current;
    const shownIn = element.current;
    if (!shownIn || !root) return;
    return registerPiecedText({
      element: shownIn,
      whole: () => whole,
      pieces: () => [...root.querySelectorAll<HTMLElement>(':scope > [data-piece]')].map((piece) => {
        const index = Number(piece.dataset.piece);
        return { element: piece, from: index === 0 ? 0 : ends[index - 1], to: ends[index], drawn: piece.dataset.drawn === 'true' };
      }),
    });
  }, [element, whole, ends]);

  if (ends.length <= 1) return <span ref={holder}>{drawRange ? drawRange(0, whole.length) : whole}</span>;
  return (
    <span ref={holder}>
      {ends.map((end, index) => {
        const from = starts(index);
        if (!watching || shown.has(index)) return <Piece key={index} index={index} from={from} to={end} text={whole} drawRange={drawRange} />;
        const length = end - from;
        const height = pxPerChar === null ? `${Math.ceil(length / GUESSED_LINE_CHARS) * 1.25}em` : `${Math.round(length * pxPerChar)}px`;
        return <span key={index} data-piece={index} data-drawn="false" aria-hidden="true" className="block" style={{ height }} />;
      })}
    </span>
  );
}

const Piece = memo(function Piece({ index, from, to, text, drawRange }: { index: number; from: number; to: number; text: string; drawRange?: (from: number, to: number) => ReactNode }) {
  return (
    <span data-piece={index} data-drawn="true" className="block">
      {drawRange ? drawRange(from, to) : text.slice(from, to)}
    </span>
  );
});
