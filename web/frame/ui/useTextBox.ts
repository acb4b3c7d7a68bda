// A message box whose text is the text area's own: React never writes the text back into the
// box (a pasted megabyte is not copied into it again at every key), and a change draws the view
// only when what it shows of the text changes (its length for the counter, whether it is blank
// for the send button). The box grows with its text up to `maxPx`, measured at most once a
// frame however fast the text changes; a text this long fills the box to its limit at any width
// a window has, so it is not measured at all.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ChangeEvent, type MutableRefObject } from 'react';

export const FILLS_BOX_CHARS = 5_000;

interface Summary {
  length: number;
  blank: boolean;
}

const summaryOf = (text: string): Summary => ({ length: text.length, blank: text.trim() === '' });

export interface TextBox {
  box: MutableRefObject<HTMLTextAreaElement | null>;
  length: number;
  blank: boolean;
  // The text as it is now.
  text: () => string;
  setText: (text: string) => void;
  onChange: (event: ChangeEvent<HTMLTextAreaElement>) => void;
}

// `draft` keeps a copy of the text (the view's, so a text survives the box being hidden); the
// box starts from it.
export function useTextBox(draft: MutableRefObject<string>, maxPx: number): TextBox {
  const box = useRef<HTMLTextAreaElement | null>(null);
  const [summary, setSummary] = useState(() => summaryOf(draft.current));
  const frame = useRef<number | null>(null);

  const fit = useCallback(() => {
    const area = box.current;
    if (!area) return;
    if (area.value.length >= FILLS_BOX_CHARS) {
      area.style.height = `${maxPx}px`;
      return;
    }
    area.style.height = 'auto';
    area.style.height = `${Math.min(area.scrollHeight, maxPx)}px`;
  }, [maxPx]);

  const fitNextFrame = useCallback(() => {
    if (frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      fit();
    });
  }, [fit]);

  useLayoutEffect(() => {
    if (box.current && box.current.value !== draft.current) box.current.value = draft.current;
    fit();
    // The box takes the kept copy once, when it appears.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  const took = useCallback(
    (text: string) => {
      draft.current = text;
      const next = summaryOf(text);
      setSummary((current) => (current.length === next.length && current.blank === next.blank ? current : next));
      fitNextFrame();
    },
    [draft, fitNextFrame],
  );

  const setText = useCallback(
    (text: string) => {
      if (box.current) box.current.value = text;
      took(text);
    },
    [took],
  );
  const onChange = useCallback((event: ChangeEvent<HTMLTextAreaElement>) => took(event.target.value), [took]);
  const text = useCallback(() => box.current?.value ?? draft.current, [draft]);

  return { box, length: summary.length, blank: summary.blank, text, setText, onChange };
}
