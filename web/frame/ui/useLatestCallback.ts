// A function of constant identity that calls the latest version of the one given. Handlers
// passed down to memoized rows keep those rows from being drawn again at every render of the
// view that owns them. Only for handlers called from events, never during rendering.
import { useCallback, useLayoutEffect, useRef } from 'react';

export function useLatestCallback<A extends unknown[], R>(callback: (...args: A) => R): (...args: A) => R {
  const latest = useRef(callback);
  useLayoutEffect(() => {
    latest.current = callback;
  });
  return useCallback((...args: A) => latest.current(...args), []);
}
