// What the player is asked before signing out or switching account while games this page
// started still run. Such a game keeps running, but the launcher stops answering it for anyone:
// it can no longer read who plays, report its session or send feedback.
import type { CatalogApp } from '../catalog/types';

export type AccountLeave = 'sign-out' | 'switch';

export interface RunningGamesNotice {
  title: string;
  body: string;
  after: string;
  keep: string;
  leave: string;
}

// The running titles' names in library order; a title not in the library by its id.
export function runningGameNames(apps: CatalogApp[], running: ReadonlySet<string> | undefined): string[] {
  if (!running || running.size === 0) return [];
  const named = apps.filter((app) => running.has(app.id));
  const known = new Set(named.map((app) => app.id));
  return [...named.map((app) => app.name || app.id), ...[...running].filter((id) => !known.has(id))];
}

function listed(names: string[]): string {
  if (names.length <= 1) return names[0] ?? '';
  return `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
}

export function runningGamesNotice(names: string[], leave: AccountLeave): RunningGamesNotice {
  const one = names.length === 1;
  const action = leave === 'sign-out' ? 'sign out' : 'switch account';
  return {
    title: one ? 'A game is still running' : 'Games are still running',
    body: `${listed(names)} ${one ? 'is' : 'are'} still running. Close ${one ? 'it' : 'them'} before you ${action}, or keep playing signed in.`,
    after: `If you ${action} now, ${one ? 'it keeps' : 'they keep'} running but can no longer read your profile, report your session or send feedback, as you or as anyone else.`,
    keep: 'Keep Playing',
    leave: leave === 'sign-out' ? 'Sign Out Anyway' : 'Switch Account Anyway',
  };
}
