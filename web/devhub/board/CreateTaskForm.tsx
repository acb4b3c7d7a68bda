// The "Create Development Task" form. Its fields live with the board, so that closing the
// form keeps them for the next opening.
import type { FormEvent } from 'react';
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import { Backdrop } from '../../frame/ui/Backdrop';
import type { AssigneeOption } from './board_rules';
import { KANBAN_COLUMNS, TASK_CATEGORIES, TASK_PRIORITIES } from './board_tables';
import { BUTTON, FIELD, ICON_BUTTON, LABEL, PRIMARY_BUTTON } from './board_ui';

export interface TaskDraft {
  title: string;
  description: string;
  category: string;
  priority: string;
  status: string;
  assignee: string;
}

export const EMPTY_DRAFT: TaskDraft = { title: '', description: '', category: 'feature', priority: 'medium', status: 'todo', assignee: '' };

export interface CreateTaskFormProps {
  draft: TaskDraft;
  onChange: (patch: Partial<TaskDraft>) => void;
  assignees: AssigneeOption[];
  creating: boolean;
  // Why the last create failed; the form keeps its values for another try.
  error?: string | null;
  onSubmit: () => void;
  onClose: () => void;
}

export function CreateTaskForm({ draft, onChange, assignees, creating, error, onSubmit, onClose }: CreateTaskFormProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <Backdrop label="Create Development Task" widthClass="max-w-lg">
      <form onSubmit={submit} className="rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <div className="mb-4 flex items-center">
          <h2 className="text-base font-bold text-white">Create Development Task</h2>
          <button type="button" className={`ml-auto ${ICON_BUTTON}`} title="Close" aria-label="Close" onClick={onClose}>
            <Icon name="x" />
          </button>
        </div>
        <div className="space-y-3">
          <label className="block">
            <span className={LABEL}>
              Task Title <span className="text-rose-400">*</span>
            </span>
            <input
              className={FIELD}
              value={draft.title}
              placeholder="e.g. Implement player grapple hook recoil"
              onChange={(event) => onChange({ title: event.target.value })}
              autoFocus
            />
          </label>
          <div className="grid grid-cols-2 gap-3">
            <Choice label="Category" value={draft.category} onChange={(category) => onChange({ category })} options={TASK_CATEGORIES.map((entry) => ({ value: entry.id, label: entry.label }))} />
            <Choice label="Priority" value={draft.priority} onChange={(priority) => onChange({ priority })} options={TASK_PRIORITIES.map((entry) => ({ value: entry.id, label: entry.label }))} />
            <Choice label="Initial Column" value={draft.status} onChange={(status) => onChange({ status })} options={KANBAN_COLUMNS.map((entry) => ({ value: entry.id, label: entry.label }))} />
            <Choice label="Assignee" value={draft.assignee} onChange={(assignee) => onChange({ assignee })} options={assignees} />
          </div>
          <label className="block">
            <span className={LABEL}>Description / Notes (Optional)</span>
            <textarea
              className={FIELD}
              rows={4}
              value={draft.description}
              placeholder="Details, acceptance criteria, or relevant file paths..."
              onChange={(event) => onChange({ description: event.target.value })}
            />
          </label>
        </div>
        <ErrorLine text={error} className="mt-4" />
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" className={BUTTON} onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className={PRIMARY_BUTTON} disabled={creating || draft.title.trim() === ''}>
            {creating ? 'Creating...' : 'Create Task'}
          </button>
        </div>
      </form>
    </Backdrop>
  );
}

export function Choice({ label, value, onChange, options }: { label: string; value: string; onChange: (value: string) => void; options: { value: string; label: string }[] }) {
  return (
    <label className="block">
      <span className={LABEL}>{label}</span>
      <select className={FIELD} value={value} onChange={(event) => onChange(event.target.value)}>
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
}
