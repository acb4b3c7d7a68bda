// Copies a task's checkin tag and marks its key as copied for a moment, once the clipboard has
// taken the text.
import type { DeveloperTask } from '../../frame/api/types';
import { useCopiedMark } from '../../frame/ui/useCopiedMark';
import { checkinTag } from './board_rules';

export function useCopiedTag() {
  const { copied: copiedKey, copy } = useCopiedMark<string>();
  // A task without a key copies "[]" and marks no chip.
  const copyTag = (task: DeveloperTask) => void copy(task.taskKey ?? '', checkinTag(task));
  return { copiedKey, copyTag };
}
