// A value the model wrote, on a card: its label, then the value quoted on one line, cut short;
// "Show the whole text" draws it as written, in a box that scrolls rather than grows. It is
// offered when the line is not the whole value, or when the card is too narrow to show all of
// the line. Bidi isolation keeps its characters from reordering the card's own words around it.
import { useLayoutEffect, useRef, useState } from 'react';
import { LongText, type DrawnText } from '../../frame/ui/LongText';
import { quotedLine } from './quoted_line';
import type { QuotedField } from './tool_runs';

function useOverflows(text: string) {
  const ref = useRef<HTMLQuoteElement | null>(null);
  const [overflows, setOverflows] = useState(false);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const check = () => setOverflows(element.scrollWidth > element.clientWidth);
    check();
    const observer = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(check);
    observer?.observe(element);
    return () => observer?.disconnect();
  }, [text]);
  return { ref, overflows };
}

export function QuotedValue({ field }: { field: QuotedField }) {
  const { line, kept, partial } = quotedLine(field.text);
  const { ref, overflows } = useOverflows(line);
  const draw = (): DrawnText => ({
    node: (
      <q ref={ref} data-testid="tool-quoted-line" className="block truncate">
        <bdi>{line}</bdi>
      </q>
    ),
    cut: partial || overflows,
    drawnLength: kept,
  });
  // The whole value as written, in a box that scrolls; a value longer than one piece of a long
  // text is a box a piece.
  const drawRange = (from: number, to: number) => <bdi className="block max-h-32 overflow-y-auto whitespace-pre-wrap break-words">{field.text.slice(from, to)}</bdi>;
  return (
    <div data-testid="tool-quoted" className="mt-1 flex min-w-0 items-baseline gap-1 text-slate-400">
      <span className="shrink-0">{field.label}:</span>
      {/* A copy of the cut line gives the whole value as written. */}
      <LongText text={field.text} draw={draw} drawRange={drawRange} className="min-w-0 flex-1 italic text-slate-200" />
    </div>
  );
}
