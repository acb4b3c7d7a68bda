// The task board tools: list, create and move a title's tasks.
import type { DeveloperTask } from '../../frame/api/types';
import { KANBAN_COLUMNS, TASK_CATEGORIES, TASK_PRIORITIES } from '../board/board_tables';
import { failed, NO_GAME, resolveGame, succeeded, textParam } from './tool_rules';
import type { ToolRule } from './tool_types';

const LISTED_TASKS = 15;

export interface TaskFilter {
  status: string;
  priority: string;
  category: string;
}

// Exact matches; an empty filter lets everything through, and only status knows "all".
export function filterBoardTasks(tasks: DeveloperTask[], filter: TaskFilter): DeveloperTask[] {
  return tasks.filter(
    (task) =>
      (filter.status === '' || filter.status === 'all' || task.status === filter.status) &&
      (filter.priority === '' || task.priority === filter.priority) &&
      (filter.category === '' || task.category === filter.category),
  );
}

export function boardCategory(value: string): string {
  return TASK_CATEGORIES.some((entry) => entry.id === value) ? value : 'bug';
}

export function boardPriority(value: string): string {
  return TASK_PRIORITIES.some((entry) => entry.id === value) ? value : 'medium';
}

function isColumnId(value: string): value is DeveloperTask['status'] {
  return KANBAN_COLUMNS.some((column) => column.id === value);
}

// By id, by key or by "#" and number, after upper-casing what the model wrote; an id with
// lower-case letters therefore never matches.
export function findBoardTask(tasks: DeveloperTask[], keyOrId: string): DeveloperTask | undefined {
  const wanted = keyOrId.toUpperCase().trim();
  return tasks.find(
    (task) =>
      task.id === wanted ||
      (typeof task.taskKey === 'string' && task.taskKey.toUpperCase() === wanted) ||
      (task.taskNumber !== undefined && `#${task.taskNumber}` === wanted),
  );
}

export const listKanbanTasks: ToolRule = async (call, context, services) => {
  const game = resolveGame(context, textParam(call.parameters, 'gameId'));
  if (!game) return failed(call, NO_GAME);
  const tasks = await services.api.getDeveloperTasks(game.id);
  const matches = filterBoardTasks(tasks, {
    status: textParam(call.parameters, 'status'),
    priority: textParam(call.parameters, 'priority'),
    category: textParam(call.parameters, 'category'),
  });
  return succeeded(call, `Found ${matches.length} tasks for ${game.name}.`, {
    total: matches.length,
    tasks: matches.slice(0, LISTED_TASKS).map(({ taskKey, title, status, priority, category }) => ({ taskKey, title, status, priority, category })),
  });
};

export const createKanbanTask: ToolRule = async (call, context, services) => {
  const game = resolveGame(context, textParam(call.parameters, 'gameId'));
  if (!game) return failed(call, NO_GAME);
  const task = await services.api.createDeveloperTask({
    appId: game.id,
    title: textParam(call.parameters, 'title'),
    category: boardCategory(textParam(call.parameters, 'category')),
    priority: boardPriority(textParam(call.parameters, 'priority')),
    description: textParam(call.parameters, 'description') || null,
    status: 'todo',
  });
  return succeeded(call, `Created Kanban task [${task.taskKey}]: "${task.title}" with priority ${task.priority}.`, {
    taskKey: task.taskKey,
    id: task.id,
    title: task.title,
  });
};

export const updateKanbanTask: ToolRule = async (call, context, services) => {
  const game = resolveGame(context, textParam(call.parameters, 'gameId'));
  if (!game) return failed(call, NO_GAME);
  // A status the board has no column for would take the task off the board.
  const status = textParam(call.parameters, 'status');
  if (!isColumnId(status)) {
    return failed(call, `Invalid status "${status}". Use one of: ${KANBAN_COLUMNS.map((column) => column.id).join(', ')}.`);
  }
  const raw = textParam(call.parameters, 'taskKeyOrId');
  const task = findBoardTask(await services.api.getDeveloperTasks(game.id), raw);
  if (!task) return failed(call, `Could not find task matching "${raw}" in ${game.name}.`);
  const updated = await services.api.updateDeveloperTask(task.id, game.id, { status });
  return succeeded(call, `Updated task [${task.taskKey}] status to "${status}".`, { taskKey: task.taskKey, status: updated?.status });
};
