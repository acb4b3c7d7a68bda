// Copies a text and marks which button copied it for a moment, once the clipboard has taken it;
// a refused write changes nothing. Features share it.
import { useEffect, useRef, useState } from 'react';

export const COPIED_MS = 2_000;

export function useCopiedMark<Which extends string>(markMs: number = COPIED_MS) {
  const [copied, setCopied] = useState<Which | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const copy = async (which: Which, text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      return;
    }
    setCopied(which);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(null), markMs);
  };

  return { copied, copy };
}
