// Search, filters and the board's buttons.
import { Icon } from '../../frame/ui/Icon';
import type { BoardFilters, Collaborator } from './board_rules';
import { TASK_CATEGORIES, TASK_PRIORITIES } from './board_tables';
import { BUTTON, FIELD, PRIMARY_BUTTON } from './board_ui';
import { TaskIcon } from './TaskIcon';

export interface BoardToolbarProps {
  filters: BoardFilters;
  onFilters: (patch: Partial<BoardFilters>) => void;
  collaborators: Collaborator[];
  currentUserId: string | null;
  loading: boolean;
  onRefresh: () => void;
  onPlan: () => void;
  onNewTask: () => void;
}

const SELECT = `${FIELD} w-auto py-1.5 text-xs`;

export function BoardToolbar({ filters, onFilters, collaborators, currentUserId, loading, onRefresh, onPlan, onNewTask }: BoardToolbarProps) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <label className="relative min-w-[12rem] flex-1">
        <TaskIcon name="search" className="pointer-events-none absolute left-2.5 top-2 h-4 w-4 text-slate-500" />
        <input
          type="search"
          aria-label="Search tasks"
          placeholder="Search by key, title or description..."
          className={`${FIELD} py-1.5 pl-8 text-xs`}
          value={filters.search}
          onChange={(event) => onFilters({ search: event.target.value })}
        />
      </label>
      <select aria-label="Category filter" className={SELECT} value={filters.category} onChange={(event) => onFilters({ category: event.target.value })}>
        <option value="all">All Categories</option>
        {TASK_CATEGORIES.map((entry) => (
          <option key={entry.id} value={entry.id}>
            {entry.label}
          </option>
        ))}
      </select>
      <select aria-label="Priority filter" className={SELECT} value={filters.priority} onChange={(event) => onFilters({ priority: event.target.value })}>
        <option value="all">All Priorities</option>
        {TASK_PRIORITIES.map((entry) => (
          <option key={entry.id} value={entry.id}>
            {entry.label}
          </option>
        ))}
      </select>
      <select aria-label="Assignee filter" className={SELECT} value={filters.assignee} onChange={(event) => onFilters({ assignee: event.target.value })}>
        <option value="all">All Assignees</option>
        <option value="me">Assigned to Me</option>
        {collaborators
          .filter((person) => person.userId !== currentUserId)
          .map((person) => (
            <option key={person.userId} value={person.userId}>
              {person.displayName}
            </option>
          ))}
      </select>
      <button type="button" className={BUTTON} title="Refresh Kanban Board" aria-label="Refresh Kanban Board" disabled={loading} onClick={onRefresh}>
        <Icon name="refresh" className={`h-3.5 w-3.5 ${loading ? 'animate-spin' : ''}`} />
      </button>
      <button type="button" className={BUTTON} title="Plan feature sprints or decompose tasks with AI" onClick={onPlan}>
        <Icon name="sparkles" className="h-3.5 w-3.5" />
        AI Sprint & Planner
      </button>
      <button type="button" className={PRIMARY_BUTTON} onClick={onNewTask}>
        <Icon name="plus" className="h-3.5 w-3.5" />
        New Task
      </button>
    </div>
  );
}
