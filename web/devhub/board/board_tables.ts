// The board's columns, categories and priorities: ids as the web API stores them, labels as
// the board shows them, and the glyph and colour each one is drawn with.
import type { DeveloperTask } from '../../frame/api/types';
import type { TaskIconName } from './TaskIcon';

interface Tone {
  text: string;
  tint: string;
}

export interface KanbanColumn {
  id: DeveloperTask['status'];
  label: string;
  tone: Tone;
}

export interface TaskCategory {
  id: string;
  label: string;
  icon: TaskIconName;
  tone: Tone;
}

export interface TaskPriority {
  id: string;
  label: string;
  icon: TaskIconName;
  tone: Tone;
}

// Whole class names, so that the style build finds them.
const TONES = {
  slate: { text: 'text-slate-300', tint: 'bg-slate-500/5 border-slate-500/30' },
  blue: { text: 'text-blue-300', tint: 'bg-blue-500/5 border-blue-500/30' },
  amber: { text: 'text-amber-300', tint: 'bg-amber-500/5 border-amber-500/30' },
  emerald: { text: 'text-emerald-300', tint: 'bg-emerald-500/5 border-emerald-500/30' },
  rose: { text: 'text-rose-300', tint: 'bg-rose-500/10 border-rose-500/30' },
  purple: { text: 'text-purple-300', tint: 'bg-purple-500/10 border-purple-500/30' },
  cyan: { text: 'text-cyan-300', tint: 'bg-cyan-500/10 border-cyan-500/30' },
  orange: { text: 'text-orange-300', tint: 'bg-orange-500/10 border-orange-500/30' },
  yellow: { text: 'text-yellow-300', tint: 'bg-yellow-500/10 border-yellow-500/30' },
} satisfies Record<string, Tone>;

export const KANBAN_COLUMNS: readonly KanbanColumn[] = [
  { id: 'todo', label: 'To Do', tone: TONES.slate },
  { id: 'in_progress', label: 'In Progress', tone: TONES.blue },
  { id: 'review', label: 'Review & Test', tone: TONES.amber },
  { id: 'done', label: 'Done', tone: TONES.emerald },
];

export const TASK_CATEGORIES: readonly TaskCategory[] = [
  { id: 'feature', label: 'Feature', icon: 'sparkles', tone: TONES.blue },
  { id: 'bug', label: 'Bug Fix', icon: 'bug', tone: TONES.rose },
  { id: 'art', label: 'Art & 3D', icon: 'palette', tone: TONES.purple },
  { id: 'sound', label: 'Audio & Music', icon: 'speaker', tone: TONES.cyan },
  { id: 'design', label: 'Design', icon: 'compass', tone: TONES.amber },
  { id: 'polish', label: 'Polish', icon: 'checkSquare', tone: TONES.emerald },
];

export const TASK_PRIORITIES: readonly TaskPriority[] = [
  { id: 'critical', label: 'Critical', icon: 'flame', tone: TONES.rose },
  { id: 'high', label: 'High', icon: 'alertCircle', tone: TONES.orange },
  { id: 'medium', label: 'Medium', icon: 'clock', tone: TONES.yellow },
  { id: 'low', label: 'Low', icon: 'checkCircle', tone: TONES.slate },
];

export const categoryOf = (id: unknown) => TASK_CATEGORIES.find((entry) => entry.id === id);
export const priorityOf = (id: unknown) => TASK_PRIORITIES.find((entry) => entry.id === id);
