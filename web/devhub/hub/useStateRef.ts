// State whose latest value async operations can read at once, before React re-renders.
import { useCallback, useRef, useState, type MutableRefObject } from 'react';

export type Update<T> = T | ((previous: T) => T);

export function useStateRef<T>(initial: T | (() => T)): [T, (next: Update<T>) => void, MutableRefObject<T>] {
  const [value, setValue] = useState(initial);
  const ref = useRef(value);
  const set = useCallback((next: Update<T>) => {
    const resolved = typeof next === 'function' ? (next as (previous: T) => T)(ref.current) : next;
    ref.current = resolved;
    setValue(resolved);
  }, []);
  return [value, set, ref];
}
