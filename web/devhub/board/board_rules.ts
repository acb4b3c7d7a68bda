// The board's pure rules: which tasks are shown, which checkins name a task, assignees and
// the edits the board applies to its own list before the web API answers.
import type { CurrentUser, DeveloperTask } from '../../frame/api/types';
import type { KvscChangelist, P4Changelist } from '../../frame/native/types';
import { KANBAN_COLUMNS } from './board_tables';

export interface Collaborator {
  userId: string;
  displayName: string;
  avatarUrl?: string | null;
}

export interface BoardFilters {
  search: string;
  category: string;
  priority: string;
  // "all", "me" or a user id.
  assignee: string;
}

export const NO_FILTERS: BoardFilters = { search: '', category: 'all', priority: 'all', assignee: 'all' };

export interface LinkedCheckin {
  revision: number;
  author: string;
  description: string;
  date: string;
  provider: 'TovrenSourceControl' | 'Perforce';
}

export function textOf(task: DeveloperTask, field: 'assignedToName' | 'assignedToAvatar'): string | null {
  const value = task[field];
  return typeof value === 'string' && value !== '' ? value : null;
}

function taskMatches(task: DeveloperTask, filters: BoardFilters, currentUser: CurrentUser | null): boolean {
  if (filters.category !== 'all' && task.category !== filters.category) return false;
  if (filters.priority !== 'all' && task.priority !== filters.priority) return false;
  if (filters.assignee === 'me') {
    if (!currentUser || task.assignedToUserId !== currentUser.id) return false;
  } else if (filters.assignee !== 'all' && task.assignedToUserId !== filters.assignee) {
    return false;
  }
  const needle = filters.search.trim().toLowerCase();
  if (needle === '') return true;
  return [task.taskKey, task.title, task.description].some((text) => (text ?? '').toLowerCase().includes(needle));
}

export function filterBoardTasks(tasks: DeveloperTask[], filters: BoardFilters, currentUser: CurrentUser | null): DeveloperTask[] {
  return tasks.filter((task) => taskMatches(task, filters, currentUser));
}

export function tasksInColumn(tasks: DeveloperTask[], columnId: string): DeveloperTask[] {
  return tasks.filter((task) => task.status === columnId);
}

// The column to the left (-1) or right (+1) of a status, or null at an edge or for a status
// that is no column.
export function neighbourColumn(status: string | undefined, step: -1 | 1): DeveloperTask['status'] | null {
  const at = KANBAN_COLUMNS.findIndex((column) => column.id === status);
  if (at < 0) return null;
  return KANBAN_COLUMNS[at + step]?.id ?? null;
}

export function mergeCheckins(kvsc: KvscChangelist[], p4: P4Changelist[]): LinkedCheckin[] {
  return [
    ...kvsc.map((entry): LinkedCheckin => ({
      revision: entry.revision,
      author: entry.username,
      description: entry.description,
      date: entry.submittedAt,
      provider: 'TovrenSourceControl',
    })),
    ...p4.map((entry): LinkedCheckin => ({
      revision: entry.changelist,
      author: entry.user,
      description: entry.description,
      date: entry.date,
      provider: 'Perforce',
    })),
  ];
}

// Plain substring tests: "#12" in a description also names task 1, and "VANT-12" names VANT-1.
export function checkinsForTask(task: DeveloperTask, checkins: LinkedCheckin[]): LinkedCheckin[] {
  const key = typeof task.taskKey === 'string' && task.taskKey !== '' ? task.taskKey.toUpperCase() : null;
  const number = task.taskNumber !== undefined && task.taskNumber !== null ? `#${task.taskNumber}` : null;
  if (key === null && number === null) return [];
  return checkins.filter((checkin) => {
    if (!checkin.description) return false;
    const text = checkin.description.toUpperCase();
    return (key !== null && (text.includes(`[${key}]`) || text.includes(key))) || (number !== null && text.includes(number));
  });
}

export interface AssigneeOption {
  value: string;
  label: string;
}

export function assigneeOptions(currentUser: CurrentUser | null, collaborators: Collaborator[]): AssigneeOption[] {
  const options: AssigneeOption[] = [{ value: '', label: 'Unassigned' }];
  if (currentUser) options.push({ value: currentUser.id, label: `${currentUser.displayName} (You)` });
  for (const person of collaborators) {
    if (person.userId !== currentUser?.id) options.push({ value: person.userId, label: person.displayName });
  }
  return options;
}

// The name and picture shown with a newly chosen assignee, before the web API answers.
export function assigneeFields(
  userId: string | null,
  collaborators: Collaborator[],
  currentUser: CurrentUser | null,
): Pick<DeveloperTask, 'assignedToUserId'> & { assignedToName: string | null; assignedToAvatar: string | null } {
  const person = userId === null ? undefined : collaborators.find((entry) => entry.userId === userId);
  if (person) return { assignedToUserId: userId, assignedToName: person.displayName, assignedToAvatar: person.avatarUrl || null };
  if (userId !== null && currentUser) {
    return { assignedToUserId: userId, assignedToName: currentUser.displayName, assignedToAvatar: currentUser.avatarUrl || null };
  }
  return { assignedToUserId: userId, assignedToName: null, assignedToAvatar: null };
}

// A task created with an assignee comes back from the web API (or this machine's copy) with the
// id only: it is shown with the name and picture a change of assignee shows.
export function withShownAssignee(task: DeveloperTask, collaborators: Collaborator[], currentUser: CurrentUser | null): DeveloperTask {
  if (!task.assignedToUserId || textOf(task, 'assignedToName') !== null) return task;
  const shown = assigneeFields(task.assignedToUserId, collaborators, currentUser);
  return { ...task, ...shown, assignedToAvatar: textOf(task, 'assignedToAvatar') ?? shown.assignedToAvatar };
}

export function patchTask(tasks: DeveloperTask[], taskId: string, patch: Partial<DeveloperTask>): DeveloperTask[] {
  return tasks.map((task) => (task.id === taskId ? { ...task, ...patch } : task));
}

export function checkinTag(task: DeveloperTask): string {
  return `[${task.taskKey ?? ''}]`;
}

// Entries of the title's access list, whatever shape the web API sent.
export function toCollaborators(list: unknown[]): Collaborator[] {
  return list.flatMap((entry) => {
    const record = entry as Record<string, unknown> | null;
    if (!record || typeof record.userId !== 'string') return [];
    return [{
      userId: record.userId,
      displayName: typeof record.displayName === 'string' ? record.displayName : record.userId,
      avatarUrl: typeof record.avatarUrl === 'string' ? record.avatarUrl : null,
    }];
  });
}

// A stored time as the user's local date; text that is no time is shown as it stands.
export function localDate(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleDateString();
}
