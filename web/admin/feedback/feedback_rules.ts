// The rules of the feedback inbox: statuses and categories with their looks, the filters, and
// what a bounty does to an item.
import type { FeedbackItem } from '../../frame/api/types';

export const FEEDBACK_STATUSES: { value: FeedbackItem['status']; label: string; classes: string }[] = [
  { value: 'open', label: 'Open (Needs Review)', classes: 'border-amber-500/40 bg-amber-500/15 text-amber-300' },
  { value: 'reviewed', label: 'Reviewed', classes: 'border-sky-500/40 bg-sky-500/15 text-sky-300' },
  { value: 'in_progress', label: 'In Progress', classes: 'border-purple-500/40 bg-purple-500/15 text-purple-300' },
  { value: 'archived', label: 'Archived', classes: 'border-slate-500/40 bg-slate-500/15 text-slate-300' },
];

const SLATE = 'border-slate-500/40 bg-slate-500/15 text-slate-300';

export const FEEDBACK_CATEGORIES: { value: string; label: string; classes: string }[] = [
  { value: 'all', label: 'All Categories', classes: SLATE },
  { value: 'feature', label: 'Feature Request', classes: 'border-amber-500/40 bg-amber-500/15 text-amber-300' },
  { value: 'bug', label: 'Bugs', classes: 'border-red-500/40 bg-red-500/15 text-red-300' },
  { value: 'gameplay', label: 'Gameplay', classes: 'border-emerald-500/40 bg-emerald-500/15 text-emerald-300' },
  { value: 'balance', label: 'Balance & Tuning', classes: 'border-cyan-500/40 bg-cyan-500/15 text-cyan-300' },
  { value: 'art_audio', label: 'Art & Audio', classes: 'border-purple-500/40 bg-purple-500/15 text-purple-300' },
  { value: 'other', label: 'Other', classes: SLATE },
];

export const statusClasses = (status: string) => FEEDBACK_STATUSES.find((entry) => entry.value === status)?.classes ?? SLATE;
export const categoryClasses = (category: string) => (category === 'all' ? SLATE : (FEEDBACK_CATEGORIES.find((entry) => entry.value === category)?.classes ?? SLATE));

// Badges and chips show the value with its first underscore as a blank.
export const spaced = (value: string) => value.replace('_', ' ');
export const titleCase = (text: string) => text.replace(/\b[a-z]/g, (letter) => letter.toUpperCase());

export interface FeedbackFilters {
  status: string;
  appId: string;
  category: string;
}

export function filterFeedback(items: FeedbackItem[], filters: FeedbackFilters): FeedbackItem[] {
  const passes = (filter: string, value: unknown) => filter === 'all' || filter === value;
  return items.filter((item) => passes(filters.status, item.status) && passes(filters.appId, item.appId) && passes(filters.category, item.category));
}

export function bountyReason(title: string | undefined): string {
  return `Playtest Reward: Feedback on "${title ? title : 'Game Idea'}"`;
}

// A bounty tells the author their report is being acted on; only an unread item moves.
export function statusAfterBounty(status: FeedbackItem['status']): FeedbackItem['status'] | null {
  return status === 'open' ? 'in_progress' : null;
}

export const openCount = (items: FeedbackItem[]) => items.filter((item) => item.status === 'open').length;
