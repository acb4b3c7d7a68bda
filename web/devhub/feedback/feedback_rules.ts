// What the feedback list and detail show: filters, labels, badge colours, the linked task key and
// the telemetry tiles.
import type { FeedbackItem } from '../../frame/api/types';

export const STATUS_FILTERS = ['all', 'open', 'reviewed', 'in_progress', 'archived'] as const;
export type StatusFilter = (typeof STATUS_FILTERS)[number];

export const CATEGORY_FILTERS: { value: string; label: string }[] = [
  { value: 'all', label: 'All Categories' },
  { value: 'bug', label: 'Bugs' },
  { value: 'gameplay', label: 'Gameplay' },
  { value: 'balance', label: 'Balance & Tuning' },
  { value: 'feature', label: 'Feature Request' },
  { value: 'art_audio', label: 'Art & Audio' },
  { value: 'other', label: 'Other' },
];

export const STATUS_CHOICES: { value: FeedbackItem['status']; label: string }[] = [
  { value: 'open', label: 'Open (Needs Review)' },
  { value: 'reviewed', label: 'Reviewed' },
  { value: 'in_progress', label: 'In Progress' },
  { value: 'archived', label: 'Archived' },
];

export const BADGE_BASE = 'rounded-full border px-2 py-0.5 text-[10px] font-semibold uppercase tracking-wide';

const GREY = 'border-slate-600 bg-slate-800 text-slate-300';

const CATEGORY_COLOURS: Record<string, string> = {
  feature: 'border-amber-700 bg-amber-950/60 text-amber-300',
  bug: 'border-red-700 bg-red-950/60 text-red-300',
  gameplay: 'border-emerald-700 bg-emerald-950/60 text-emerald-300',
  balance: 'border-cyan-700 bg-cyan-950/60 text-cyan-300',
  art_audio: 'border-purple-700 bg-purple-950/60 text-purple-300',
};

const STATUS_COLOURS: Record<string, string> = {
  open: 'border-amber-700 bg-amber-950/60 text-amber-300',
  reviewed: 'border-blue-700 bg-blue-950/60 text-blue-300',
  in_progress: 'border-purple-700 bg-purple-950/60 text-purple-300',
};

export function categoryColour(category: unknown): string {
  return (typeof category === 'string' && CATEGORY_COLOURS[category]) || GREY;
}

export function statusColour(status: unknown): string {
  return (typeof status === 'string' && STATUS_COLOURS[status]) || GREY;
}

// Badges show the raw value with blanks for underscores; chips also capitalise it.
export function spaced(value: unknown): string {
  return String(value ?? '').replace(/_/g, ' ');
}

export function chipLabel(value: string): string {
  const text = spaced(value);
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function passesFilters(item: FeedbackItem, status: string, category: string): boolean {
  return (status === 'all' || item.status === status) && (category === 'all' || item.category === category);
}

export function shownItem(items: FeedbackItem[], selectedId: string | null): FeedbackItem | null {
  return items.find((item) => item.id === selectedId) ?? items[0] ?? null;
}

// After a load: the item to select, or null when the current selection stands.
export function selectionAfterLoad(items: FeedbackItem[], selectedId: string | null): FeedbackItem | null {
  if (items.length === 0) return null;
  if (selectedId !== null && items.some((item) => item.id === selectedId)) return null;
  return items[0];
}

export function notesOf(item: FeedbackItem | null | undefined): string {
  return typeof item?.devNotes === 'string' ? item.devNotes : '';
}

const LINKED_KEY = /\[([A-Z0-9]+-\d+)\]/i;

export function linkedTaskKey(notes: string | null | undefined): string | null {
  const match = LINKED_KEY.exec(notes ?? '');
  return match ? match[1] : null;
}

export function submitterInitial(userName: string | undefined): string {
  return (userName ? userName.charAt(0) : 'T').toUpperCase();
}

export function localDate(iso: string | undefined): string {
  const date = new Date(iso ?? '');
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString();
}

export function localDateTime(iso: string | undefined): string {
  const date = new Date(iso ?? '');
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleString();
}

export type MetadataView = { kind: 'tiles'; tiles: { label: string; value: string }[] } | { kind: 'text'; text: string };

export function hasMetadata(metadata: unknown): boolean {
  return metadata !== undefined && metadata !== null;
}

// Telemetry is outside data: every value becomes plain text.
export function metadataView(metadata: unknown): MetadataView {
  if (typeof metadata === 'object' && metadata !== null && !Array.isArray(metadata)) {
    const tiles = Object.entries(metadata as Record<string, unknown>).map(([key, value]) => ({
      label: key.replace(/_/g, ' '),
      value: typeof value === 'object' && value !== null ? JSON.stringify(value) : String(value),
    }));
    return { kind: 'tiles', tiles };
  }
  return { kind: 'text', text: typeof metadata === 'string' ? metadata : JSON.stringify(metadata) };
}
