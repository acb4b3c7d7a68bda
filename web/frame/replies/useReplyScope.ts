// A component's reply scope, kept for its life and closed when it unmounts. It follows `key`
// as the component renders it; a handler that changes the selection should also call
// `scope.select` itself, so that a reply arriving before the next render already finds the new
// item.
import { useEffect, useRef } from 'react';
import { ReplyScope } from './reply_scope';

export function useReplyScope<K>(key: K): ReplyScope<K> {
  const scope = useRef<ReplyScope<K> | null>(null);
  scope.current ??= new ReplyScope(key);
  // Only a change of the rendered key moves the scope: a render that still carries the old key
  // (one begun before a handler selected ahead) must not move it back.
  const rendered = useRef(key);
  if (!Object.is(rendered.current, key)) {
    rendered.current = key;
    scope.current.select(key);
  }
  const current = scope.current;
  useEffect(() => {
    current.open();
    return () => current.close();
  }, [current]);
  return current;
}
