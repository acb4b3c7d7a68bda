// The selected task in full: every field editable, its linked checkins and its tag.
import { useId } from 'react';
import { Icon } from '../../frame/ui/Icon';
import type { DeveloperTask } from '../../frame/api/types';
import { Backdrop } from '../../frame/ui/Backdrop';
import type { Provider } from '../hub/hub_rules';
import { localDate, type AssigneeOption, type LinkedCheckin } from './board_rules';
import { KANBAN_COLUMNS, TASK_CATEGORIES, TASK_PRIORITIES } from './board_tables';
import { BUTTON, FIELD, ICON_BUTTON, LABEL } from './board_ui';
import { Choice } from './CreateTaskForm';
import { LinkedCheckins } from './LinkedCheckins';
import { TaskKeyChip } from './TaskKeyChip';
import type { TaskField } from './useBoardTasks';

export interface TaskDetailDialogProps {
  task: DeveloperTask;
  checkins: LinkedCheckin[];
  activeProvider: Provider;
  assignees: AssigneeOption[];
  copied: boolean;
  onCopyTag: () => void;
  onBreakDown: () => void;
  onDelete: () => void;
  onClose: () => void;
  onEdit: (patch: Partial<DeveloperTask>) => void;
  onSave: (field: TaskField, value: string | null) => void;
  onStatus: (status: DeveloperTask['status']) => void;
  onAssign: (userId: string | null) => void;
  onSyncToRev: (revision: number) => void;
}

export function TaskDetailDialog(props: TaskDetailDialogProps) {
  const { task } = props;
  const descriptionId = useId();
  const pick = (field: 'priority' | 'category') => (value: string) => {
    props.onEdit({ [field]: value });
    props.onSave(field, value);
  };
  // The select offers the board's columns only.
  const pickStatus = (value: string) => {
    const column = KANBAN_COLUMNS.find((entry) => entry.id === value);
    if (column) props.onStatus(column.id);
  };
  return (
    <Backdrop label={`Task ${task.taskKey ?? ''}`} widthClass="max-w-2xl">
      <div className="rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <div className="mb-4 flex flex-wrap items-center gap-2">
          <TaskKeyChip task={task} copied={props.copied} onCopy={props.onCopyTag} />
          <button type="button" className={BUTTON} title="Copy checkin tag e.g. [VANT-1]" onClick={props.onCopyTag}>
            <Icon name={props.copied ? 'check' : 'clipboard'} className="h-3.5 w-3.5" />
            {props.copied ? 'Tag Copied!' : 'Copy Tag'}
          </button>
          <button type="button" className={BUTTON} title="Decompose this task into subtasks & acceptance criteria" onClick={props.onBreakDown}>
            <Icon name="sparkles" className="h-3.5 w-3.5" />
            Break Down with AI
          </button>
          <span className="ml-auto flex gap-1">
            <button type="button" className={`${ICON_BUTTON} hover:text-rose-300`} title="Delete Task" aria-label="Delete Task" onClick={props.onDelete}>
              <Icon name="trash" />
            </button>
            <button type="button" className={ICON_BUTTON} title="Close" aria-label="Close" onClick={props.onClose}>
              <Icon name="x" />
            </button>
          </span>
        </div>
        <div className="space-y-4">
          <input
            aria-label="Task title"
            className={`${FIELD} text-base font-semibold`}
            value={task.title}
            onChange={(event) => props.onEdit({ title: event.target.value })}
            onBlur={(event) => props.onSave('title', event.target.value)}
          />
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
            <Choice label="Status" value={task.status} onChange={pickStatus} options={KANBAN_COLUMNS.map((entry) => ({ value: entry.id, label: entry.label }))} />
            <Choice label="Priority" value={task.priority ?? ''} onChange={pick('priority')} options={TASK_PRIORITIES.map((entry) => ({ value: entry.id, label: entry.label }))} />
            <Choice label="Category" value={task.category ?? ''} onChange={pick('category')} options={TASK_CATEGORIES.map((entry) => ({ value: entry.id, label: entry.label }))} />
            <Choice label="Assignee" value={task.assignedToUserId ?? ''} onChange={(value) => props.onAssign(value === '' ? null : value)} options={props.assignees} />
          </div>
          <div>
            <div className={`${LABEL} flex items-center`}>
              <label htmlFor={descriptionId}>Description / Acceptance Criteria</label>
              <button type="button" className="ml-auto normal-case text-indigo-300 hover:text-indigo-200" onClick={props.onBreakDown}>
                Break Down with AI
              </button>
            </div>
            <textarea
              id={descriptionId}
              className={FIELD}
              rows={4}
              value={task.description ?? ''}
              placeholder="Add technical details, reproduction steps, or checkin checklist..."
              onChange={(event) => props.onEdit({ description: event.target.value })}
              onBlur={(event) => props.onSave('description', event.target.value)}
            />
          </div>
          <LinkedCheckins
            task={task}
            checkins={props.checkins}
            activeProvider={props.activeProvider}
            onCopyTag={props.onCopyTag}
            onSyncToRev={props.onSyncToRev}
          />
        </div>
        <div className="mt-4 flex items-center border-t border-slate-800 pt-3 text-[11px] text-slate-500">
          <span>
            {'Created: '}
            {task.createdAt ? localDate(task.createdAt) : ''}
          </span>
          <button type="button" className={`ml-auto ${BUTTON}`} onClick={props.onClose}>
            Close
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
