// One task on the board: key, category, priority, title, assignee and its linked checkins.
import type { DragEvent } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { resolveAssetUrl } from '../../frame/api/client';
import { UserAvatar } from '../../frame/people/UserAvatar';
import type { DeveloperTask } from '../../frame/api/types';
import { cutLongText } from '../../frame/ui/long_text';
import { textOf } from './board_rules';
import { categoryOf, priorityOf } from './board_tables';
import { ICON_BUTTON } from './board_ui';
import { TaskIcon } from './TaskIcon';
import { TaskKeyChip } from './TaskKeyChip';

export interface TaskCardProps {
  task: DeveloperTask;
  selected: boolean;
  copied: boolean;
  linkedCount: number;
  canMoveLeft: boolean;
  canMoveRight: boolean;
  onSelect: () => void;
  onCopyTag: () => void;
  onBreakDown: () => void;
  onMove: (step: -1 | 1) => void;
  onDragStart: (event: DragEvent) => void;
}

export function TaskCard(props: TaskCardProps) {
  const { task } = props;
  const category = categoryOf(task.category);
  const priority = priorityOf(task.priority);
  const name = textOf(task, 'assignedToName');
  const avatar = textOf(task, 'assignedToAvatar');
  const stop = (action: () => void) => (event: { stopPropagation: () => void }) => {
    event.stopPropagation();
    action();
  };
  return (
    <div
      draggable
      onDragStart={props.onDragStart}
      onClick={props.onSelect}
      data-testid={`task-card-${task.id}`}
      className={`group relative cursor-pointer rounded-lg border bg-slate-900 p-3 hover:border-slate-600 ${
        props.selected ? 'border-indigo-500 ring-2 ring-indigo-500/60' : 'border-slate-800'
      }`}
    >
      <div className="flex items-center gap-1.5">
        <TaskKeyChip task={task} copied={props.copied} onCopy={props.onCopyTag} />
        {category && (
          <span className={`inline-flex items-center gap-1 rounded-md border px-1.5 py-0.5 text-[10px] font-semibold ${category.tone.text} ${category.tone.tint}`}>
            <TaskIcon name={category.icon} className="h-3 w-3" />
            {category.label}
          </span>
        )}
        <span className="ml-auto flex items-center gap-1">
          <button type="button" className={ICON_BUTTON} title="Break Down Task with AI" onClick={stop(props.onBreakDown)}>
            <Icon name="sparkles" className="h-3.5 w-3.5" />
          </button>
          {priority && (
            <span title={`Priority: ${priority.label}`} className={priority.tone.text}>
              <TaskIcon name={priority.icon} className="h-3.5 w-3.5" />
            </span>
          )}
        </span>
      </div>
      <p className="mt-2 line-clamp-2 text-sm font-semibold text-slate-100">{cutLongText(task.title).shown}</p>
      {task.description && <p className="mt-1 line-clamp-2 text-xs text-slate-400">{cutLongText(task.description).shown}</p>}
      <div className="mt-3 flex items-center gap-1.5 text-[11px] text-slate-400">
        {avatar ? (
          <img src={resolveAssetUrl(avatar) ?? avatar} alt="Assignee" className="h-5 w-5 rounded-full object-cover" />
        ) : name ? (
          <UserAvatar name={name} size="xs" />
        ) : (
          <Icon name="user" className="h-4 w-4" data-testid="unassigned-icon" />
        )}
        <span className="truncate">{name ?? 'Unassigned'}</span>
        <span className="ml-auto font-mono">
          {props.linkedCount > 0 ? (
            <span
              title={`${props.linkedCount} Source Control checkin(s) linked`}
              className="inline-flex items-center gap-0.5 rounded-full bg-emerald-500/10 px-1.5 text-emerald-300"
            >
              <TaskIcon name="gitCommit" className="h-3 w-3" />
              {props.linkedCount}
            </span>
          ) : (
            `#${task.taskNumber ?? ''}`
          )}
        </span>
      </div>
      {(props.canMoveLeft || props.canMoveRight) && (
        <div className="absolute right-2 top-9 hidden gap-1 rounded-md border border-slate-700 bg-slate-950/90 p-0.5 group-hover:flex">
          {props.canMoveLeft && (
            <button type="button" className={ICON_BUTTON} title="Move left" aria-label="Move left" onClick={stop(() => props.onMove(-1))}>
              <Icon name="chevronLeft" className="h-3.5 w-3.5" />
            </button>
          )}
          {props.canMoveRight && (
            <button type="button" className={ICON_BUTTON} title="Move right" aria-label="Move right" onClick={stop(() => props.onMove(1))}>
              <Icon name="chevronRight" className="h-3.5 w-3.5" />
            </button>
          )}
        </div>
      )}
    </div>
  );
}
