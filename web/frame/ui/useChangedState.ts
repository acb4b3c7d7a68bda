// A state set only when it changes, with its latest value at hand outside renders: a setter called
// again with the value shown schedules nothing (React would otherwise render the component once
// more to find that out).
import { useCallback, useRef, useState, type MutableRefObject } from 'react';

export function useChangedState<T>(initial: T): [T, (next: T) => void, MutableRefObject<T>] {
  const [value, setValue] = useState(initial);
  const latest = useRef(initial);
  const set = useCallback((next: T) => {
    if (Object.is(latest.current, next)) return;
    latest.current = next;
    setValue(next);
  }, []);
  return [value, set, latest];
}
