// The rules of the private feedback dialog: where it goes, when it may be sent, and how the
// assistant is asked to tidy it.
import type { NewFeedback } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import type { IconName } from '../ui/Icon';

export const GENERAL_TARGET = 'general';
export const TITLE_MAX_LENGTH = 120;
export const CONTENT_MAX_LENGTH = 5000;
const AI_TITLE_MAX_CHARS = 80;

export type FeedbackCategoryId = 'feature' | 'bug' | 'gameplay' | 'balance' | 'art_audio' | 'other';

export interface FeedbackCategoryEntry {
  id: FeedbackCategoryId;
  label: string;
  icon: IconName;
  // Classes of the chosen button; whole class names so that the style build keeps them.
  activeClass: string;
}

export const FEEDBACK_CATEGORIES: readonly FeedbackCategoryEntry[] = [
  { id: 'feature', label: 'Feature Suggestion', icon: 'sparkles', activeClass: 'border-amber-500 bg-amber-500/15 text-amber-300' },
  { id: 'bug', label: 'Bug Report', icon: 'alert', activeClass: 'border-red-500 bg-red-500/15 text-red-300' },
  { id: 'gameplay', label: 'Gameplay & Mechanics', icon: 'gamepad', activeClass: 'border-emerald-500 bg-emerald-500/15 text-emerald-300' },
  { id: 'balance', label: 'Balance & Tuning', icon: 'zap', activeClass: 'border-cyan-500 bg-cyan-500/15 text-cyan-300' },
  { id: 'art_audio', label: 'Art, Audio & UI', icon: 'image', activeClass: 'border-purple-500 bg-purple-500/15 text-purple-300' },
  { id: 'other', label: 'Other / General', icon: 'message', activeClass: 'border-slate-400 bg-slate-500/15 text-slate-200' },
];

type AppRef = Pick<CatalogApp, 'id' | 'name'>;

export function defaultTarget(defaultAppId: string | null | undefined, apps: readonly AppRef[]): string {
  if (defaultAppId) return defaultAppId;
  return apps.length > 0 ? apps[0].id : GENERAL_TARGET;
}

export function canSubmitFeedback(title: string, content: string, submitting: boolean): boolean {
  return !submitting && title.trim() !== '' && content.trim().length >= 10;
}

export type FeedbackCheck = { kind: 'incomplete' } | { kind: 'refused'; error: string } | { kind: 'ready'; title: string; content: string };

export function checkFeedback(title: string, content: string): FeedbackCheck {
  const trimmedTitle = title.trim();
  const trimmedContent = content.trim();
  if (trimmedTitle === '' || trimmedContent === '') return { kind: 'incomplete' };
  if (trimmedTitle.length < 3) return { kind: 'refused', error: 'Please provide a title with at least 3 characters.' };
  if (trimmedContent.length < 10) return { kind: 'refused', error: 'Please provide at least 10 characters of detailed feedback.' };
  return { kind: 'ready', title: trimmedTitle, content: trimmedContent };
}

export function feedbackBody(target: string, category: FeedbackCategoryId, title: string, content: string): NewFeedback {
  return { appId: target === GENERAL_TARGET ? null : target, category, title, content };
}

export function submitterName(user: { displayName?: string; email?: string } | null | undefined): string {
  return user?.displayName || user?.email || 'Playtester';
}

export function canPolish(content: string): boolean {
  return content.trim().length > 5;
}

export function targetAppName(target: string, apps: readonly AppRef[]): string {
  if (target === GENERAL_TARGET) return 'our game';
  return apps.find((app) => app.id === target)?.name ?? 'our game';
}

export function polishPrompt(category: string, appName: string, content: string): string {
  return [
    `Reformat and polish this playtester ${category} feedback for "${appName}". Keep it clear, concise, and professional. If it is a bug, organize into:`,
    '- Steps to Reproduce',
    '- Expected Behavior',
    '- Observed Behavior',
    'Here is the raw feedback:',
    `"${content}"`,
  ].join('\n');
}

// The first line of the answer that says something once heading and list marks are gone.
export function titleFromAnswer(answer: string): string {
  for (const line of answer.split(/\r?\n/)) {
    const text = line.replace(/^[#*\-\s]+/, '').trim();
    // Counted in characters, so a cut never splits an emoji in two.
    if (text !== '') return Array.from(text).slice(0, AI_TITLE_MAX_CHARS).join('');
  }
  return '';
}
