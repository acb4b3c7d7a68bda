// Copies a text and marks which button (or which item) copied it for a moment, once the clipboard
// has taken it. A missing or refusing clipboard shows no mark: the copy answers false and the
// caller may say so. Every view that confirms a copy uses this one hook.
import { useCallback, useEffect, useRef, useState } from 'react';

export const COPIED_MS = 2_000;

// Puts a text on the clipboard; false when there is no clipboard or it refuses the text.
async function writeClipboardText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

export interface CopiedMark<Which extends string> {
  copied: Which | null;
  // Writes the text; true (and the mark on `which`) when the clipboard took it.
  copy: (which: Which, text: string) => Promise<boolean>;
  // The same for a copy of the caller's own that answers whether it reached the clipboard.
  copyWith: (which: Which, write: () => Promise<boolean>) => Promise<boolean>;
  // Drops the mark at once, as when the copied text is edited.
  clear: () => void;
}

export function useCopiedMark<Which extends string>(markMs: number = COPIED_MS): CopiedMark<Which> {
  const [copied, setCopied] = useState<Which | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
    };
  }, []);

  const clear = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setCopied(null);
  }, []);

  const copyWith = useCallback(
    async (which: Which, write: () => Promise<boolean>) => {
      let written: boolean;
      try {
        written = await write();
      } catch {
        written = false;
      }
      // A write that ends after the view has gone leaves no timer behind.
      if (!written || !mounted.current) return written;
      if (timer.current) clearTimeout(timer.current);
      setCopied(which);
      timer.current = setTimeout(() => {
        timer.current = null;
        setCopied(null);
      }, markMs);
      return true;
    },
    [markMs],
  );

  const copy = useCallback((which: Which, text: string) => copyWith(which, () => writeClipboardText(text)), [copyWith]);

  return { copied, copy, copyWith, clear };
}
