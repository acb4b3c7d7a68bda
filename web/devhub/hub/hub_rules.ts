// The hub's own rules: which provider serves a title, the header badge, the kvsc folder a
// fresh hub starts with, console error lines and task-key links.
import { isApiFailure, userMessage } from '../../frame/api/failures';
import type { AppLocalState } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import type { DeveloperTask } from '../../frame/api/types';

export type Provider = 'perforce' | 'kvsc';
export type EngineKind = 'unreal' | 'godot' | 'custom';

export function engineKind(app: CatalogApp): EngineKind {
  const engine = app.developmentConfig?.engine;
  return engine === 'unreal' || engine === 'godot' ? engine : 'custom';
}

export function chooseProvider(app: CatalogApp, state: AppLocalState): Provider {
  const saved = state.sourceControlOverride;
  if (typeof saved === 'string' && saved !== '') return saved === 'kvsc' ? 'kvsc' : 'perforce';
  const configured = app.developmentConfig?.sourceControl;
  if (typeof configured === 'string' && configured !== '') return configured === 'kvsc' ? 'kvsc' : 'perforce';
  return app.developmentConfig?.engine === 'godot' ? 'kvsc' : 'perforce';
}

export function visibilityBadge(app: CatalogApp): string {
  if (app.submissionStatus === 'approved' || (app.defaultAccess === 'public' && !app.ownerId)) return 'Public';
  if (app.submissionStatus === 'pending') return 'Pending Public Review';
  if (app.submissionStatus === 'rejected') return 'Changes Requested';
  return 'Private';
}

const BUILTIN_KVSC_TITLE = 'vantrel';
const KVSC_PROJECTS_ROOT = 'C:/Data/GodotProjects/';

// The title's kvsc workspace folder as saved, else the built-in title's usual place; empty
// when there is none. The assistant's sync and Godot launch use exactly this.
export function savedKvscDir(app: Pick<CatalogApp, 'id'>, state: AppLocalState): string {
  if (state.kvscWorkspacePath) return state.kvscWorkspacePath;
  if (state.localPathOverride) return state.localPathOverride;
  return app.id === BUILTIN_KVSC_TITLE ? `${KVSC_PROJECTS_ROOT}${BUILTIN_KVSC_TITLE}` : '';
}

export function initialKvscDir(app: CatalogApp, state: AppLocalState): string {
  const saved = savedKvscDir(app, state);
  if (saved) return saved;
  const depot = app.developmentConfig?.kvscDepotId;
  return depot ? `${KVSC_PROJECTS_ROOT}${depot}` : '';
}

// The configure block starts open when the title has nothing to work with yet.
export function configureInitiallyOpen(provider: Provider, kvscDir: string, state: AppLocalState): boolean {
  return provider === 'kvsc' ? kvscDir.trim() === '' : !state.selectedWorkspace;
}

const ERROR_LINE: Record<Provider, RegExp> = {
  perforce: /error|failed|conflict|clobber|fatal|exception|must resolve/i,
  kvsc: /error|failed|conflict|mismatch|fatal|exception/i,
};

export function isErrorLine(provider: Provider, line: string): boolean {
  return ERROR_LINE[provider].test(line);
}

export function isErrorStatus(text: string): boolean {
  return /failed|error|exception/i.test(text);
}

export function appendLine(lines: string[], line: string, max = Infinity): string[] {
  const next = [...lines, line];
  return next.length > max ? next.slice(next.length - max) : next;
}

// The cause to put after a view's own words ("Sync error: …"): the native side's or the web
// service's text, never the script engine's.
export function errorText(error: unknown): string {
  if (isApiFailure(error)) return error.causeText;
  return userMessage(error, 'something went wrong on this page');
}

export type DescriptionPart = { text: string } | { text: string; key: string };

const TASK_KEY = /\[([A-Z0-9]{2,8}-\d+)\]|\b([A-Z0-9]{2,8}-\d+)\b|(#\d+)/g;

// A changelist description cut into plain text and task references, left to right.
export function linkifyTaskKeys(description: string): DescriptionPart[] {
  const parts: DescriptionPart[] = [];
  let last = 0;
  for (const match of description.matchAll(TASK_KEY)) {
    const at = match.index ?? 0;
    if (at > last) parts.push({ text: description.slice(last, at) });
    parts.push({ text: match[0], key: match[1] ?? match[2] ?? match[3] });
    last = at + match[0].length;
  }
  if (last < description.length || parts.length === 0) parts.push({ text: description.slice(last) });
  return parts;
}

export function findTaskForKey(tasks: DeveloperTask[], key: string): DeveloperTask | undefined {
  if (key.startsWith('#')) return tasks.find((task) => task.taskNumber !== undefined && `#${task.taskNumber}` === key);
  const wanted = key.toUpperCase();
  return tasks.find((task) => typeof task.taskKey === 'string' && task.taskKey.toUpperCase() === wanted);
}

export function changelistSummaryPrompt(provider: Provider, appName: string): string {
  return provider === 'perforce'
    ? `Summarize the recent Perforce changelists for ${appName}. Highlight key features, bug fixes, and who submitted them.`
    : `Summarize the recent TovrenSourceControl changelists for ${appName}. Highlight features and fixes submitted.`;
}
