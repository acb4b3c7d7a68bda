// The breakdown dialog's own copies of the board's categories and priorities: the same ids,
// order, icons and colours, with audio named more briefly.
import { TASK_CATEGORIES, TASK_PRIORITIES, type TaskCategory, type TaskPriority } from '../../board/board_tables';

export const BREAKDOWN_TASK_CATEGORIES: readonly TaskCategory[] = TASK_CATEGORIES.map((entry) => (entry.id === 'sound' ? { ...entry, label: 'Audio' } : entry));

export const BREAKDOWN_TASK_PRIORITIES: readonly TaskPriority[] = TASK_PRIORITIES;
