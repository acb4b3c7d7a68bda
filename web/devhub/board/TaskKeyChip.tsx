// A task's key; a click copies its checkin tag without doing anything else on the card.
import { Icon } from '../../frame/ui/Icon';
import type { DeveloperTask } from '../../frame/api/types';
import { checkinTag } from './board_rules';
import { KEY_CHIP } from './board_ui';

export function TaskKeyChip({ task, copied, onCopy }: { task: DeveloperTask; copied: boolean; onCopy: () => void }) {
  return (
    <button
      type="button"
      className={KEY_CHIP}
      title={`Click to copy checkin tag ${checkinTag(task)}`}
      onClick={(event) => {
        event.stopPropagation();
        onCopy();
      }}
    >
      {task.taskKey}
      {copied && <Icon name="check" className="h-3 w-3" aria-label="Copied" />}
    </button>
  );
}
