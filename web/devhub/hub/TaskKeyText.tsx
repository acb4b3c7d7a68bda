// A changelist description whose task references open the task on the board.
import { linkifyTaskKeys } from './hub_rules';

export function TaskKeyText({ text, onOpenTask }: { text: string; onOpenTask: (key: string) => void }) {
  return (
    <p className="whitespace-pre-wrap text-xs text-slate-300">
      {linkifyTaskKeys(text).map((part, index) =>
        'key' in part ? (
          <button
            key={index}
            type="button"
            className="font-semibold text-indigo-300 underline hover:text-indigo-200"
            title="Click to view associated task on Kanban board"
            onClick={(event) => {
              event.stopPropagation();
              onOpenTask(part.key);
            }}
          >
            {part.text}
          </button>
        ) : (
          <span key={index}>{part.text}</span>
        ),
      )}
    </p>
  );
}
