// Copies a task's checkin tag and marks its key as copied for a moment, whether or not the
// clipboard took the text.
import { useEffect, useRef, useState } from 'react';
import type { DeveloperTask } from '../../frame';
import { checkinTag } from './board_rules';

export const COPIED_MARK_MS = 2_000;

export function useCopiedTag() {
  const [copiedKey, setCopiedKey] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const copyTag = (task: DeveloperTask) => {
    try {
      void navigator.clipboard?.writeText(checkinTag(task)).catch(() => undefined);
    } catch {
      // The mark is shown all the same.
    }
    setCopiedKey(task.taskKey ?? null);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopiedKey(null), COPIED_MARK_MS);
  };

  return { copiedKey, copyTag };
}
