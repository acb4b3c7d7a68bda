// A result slot whose value may clear itself after a delay. Showing a new value (or none)
// cancels a pending clear, and nothing fires after the dialog has closed.
import { useCallback, useEffect, useRef, useState } from 'react';

export function useTimedSlot<T>(): [T | null, (next: T | null, clearAfterMs?: number) => void] {
  const [value, setValue] = useState<T | null>(null);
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

  const show = useCallback((next: T | null, clearAfterMs?: number) => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    if (!mounted.current) return;
    setValue(next);
    if (next !== null && clearAfterMs !== undefined) {
      timer.current = setTimeout(() => {
        timer.current = null;
        setValue(null);
      }, clearAfterMs);
    }
  }, []);

  return [value, show];
}
