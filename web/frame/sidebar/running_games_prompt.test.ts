import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import { runningGameNames, runningGamesNotice } from './running_games_prompt';

const apps = [
  { id: 'vantrel', name: 'Vantrel' },
  { id: 'sodrick', name: 'Sodrick' },
  { id: 'peskwin', name: 'Peskwin' },
] as CatalogApp[];

describe('the running games prompt', () => {
  it.each([
    ['nothing runs', undefined, []],
    ['an empty set', new Set<string>(), []],
    ['in library order', new Set(['peskwin', 'vantrel']), ['Vantrel', 'Peskwin']],
    ['a title not in the library by its id', new Set(['ghost', 'sodrick']), ['Sodrick', 'ghost']],
  ])('names: %s', (_name, running, names) => expect(runningGameNames(apps, running)).toEqual(names));

  it.each([
    [['Vantrel'], 'sign-out', 'A game is still running', 'Vantrel is still running. Close it before you sign out, or keep playing signed in.', 'If you sign out now, it keeps', 'Sign Out Anyway'],
    [['Vantrel', 'Sodrick'], 'switch', 'Games are still running', 'Vantrel and Sodrick are still running. Close them before you switch account, or keep playing signed in.', 'If you switch account now, they keep', 'Switch Account Anyway'],
    [['Vantrel', 'Sodrick', 'Peskwin'], 'sign-out', 'Games are still running', 'Vantrel, Sodrick and Peskwin are still running. Close them before you sign out, or keep playing signed in.', 'If you sign out now, they keep', 'Sign Out Anyway'],
  ] as const)('%j on %s', (names, leave, title, body, after, button) => {
    const notice = runningGamesNotice([...names], leave);
    expect(notice).toMatchObject({ title, body, keep: 'Keep Playing', leave: button });
    expect(notice.after.startsWith(after)).toBe(true);
  });
});
