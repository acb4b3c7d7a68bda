// An outside text (a message, a pitch, a release note, a feedback or task text) drawn as text, at
// first only its first LONG_TEXT_LIMIT characters with "Show the whole text", which draws the
// rest in the same place. Copying a cut text copies the whole of it (long_text_copy). The element
// keeps the caller's classes, so `white-space: pre-wrap` and the like stay where they were; in a
// windowed list the row is measured as it is drawn, and measured again when it grows.
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { cutLongText, LONG_TEXT_LIMIT } from './long_text';
import { registerCutText } from './long_text_copy';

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
  // gives it on demand, as only a copy needs it.
  text: string | (() => string);
  as?: 'div' | 'p' | 'span';
  className?: string;
  testId?: string;
  // Draws the text in pieces; plain text by default. `limit` is null for the whole text.
  draw?: (limit: number | null) => DrawnText;
  // A text whose row a windowed list may drop and draw again stays whole once asked for.
  keepWholeAs?: string;
}

// The texts drawn whole on request, by the key their caller gave (a few at most).
const drawnWhole = new Set<string>();

function plain(text: string, limit: number | null): DrawnText {
  if (limit === null) return { node: text, cut: false, drawnLength: text.length };
  const { shown, cut } = cutLongText(text, limit);
  return { node: shown, cut, drawnLength: shown.length };
}

export function LongText({ text, as: Tag = 'div', className, testId, draw, keepWholeAs }: LongTextProps) {
  const [whole, setWhole] = useState(() => keepWholeAs !== undefined && drawnWhole.has(keepWholeAs));
  const limit = whole ? null : LONG_TEXT_LIMIT;
  const drawn = draw ? draw(limit) : plain(typeof text === 'string' ? text : text(), limit);
  const [element, setElement] = useState<HTMLElement | null>(null);
  const attach = useCallback((node: HTMLElement | null) => setElement(node), []);
  const { cut, drawnLength } = drawn;

  useEffect(() => {
    if (!cut || !element) return;
    return registerCutText({ element, whole: typeof text === 'string' ? () => text : text, drawnLength });
  }, [cut, element, text, drawnLength]);

  const showWhole = () => {
    if (keepWholeAs !== undefined) drawnWhole.add(keepWholeAs);
    setWhole(true);
  };

  return (
    <Tag ref={attach} className={className} data-testid={testId}>
      <span>{drawn.node}</span>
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
