import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../frame/catalog/types';
import type { CurrentUser } from '../frame/api/types';
import { formatStorageBytes } from './storage_bytes';
import { headerAction, initialTitle, ownedTitles, pitchManagerInitialId, studioHeading, studioTabs, visibleTitles, isAdminUser, type StudioTabId } from './studio_rules';

const user = (globalRole: string): CurrentUser => ({ id: 'u1', email: 'u1@test', displayName: 'U1', globalRole }) as CurrentUser;
const title = (id: string, fields: Partial<CatalogApp> = {}) => ({ id, name: id, ...fields }) as CatalogApp;

describe('the tabs of each role', () => {
  it.each<[string, string | null, StudioTabId[], string[], string]>([
    ['an administrator', 'admin', ['projects', 'submissions', 'greenlight', 'team', 'feedback', 'launcher'], ['Projects & Catalog', 'Public Submissions', 'Greenlight Pitches', 'Team & Permissions', 'Feedback & Ideas', 'Launcher Releases'], 'Admin Studio Console'],
    ['a developer', 'developer', ['projects', 'greenlight'], ['My Games', 'Greenlight Pitches'], 'Title Studio Console'],
    ['a studio member', 'user', ['projects', 'greenlight'], ['My Games', 'Greenlight Pitches'], 'Title Studio Console'],
    ['a playtester', 'playtester', ['projects', 'greenlight'], ['My Games', 'Greenlight Pitches'], 'Title Studio Console'],
    ['nobody signed in', null, ['projects', 'greenlight'], ['My Games', 'Greenlight Pitches'], 'Title Studio Console'],
  ])('%s', (_who, role, ids, labels, heading) => {
    const isAdmin = isAdminUser(role ? user(role) : null);
    const tabs = studioTabs(isAdmin, { pendingSubmissions: 0, openFeedback: 0 });
    expect(tabs.map((tab) => tab.id)).toEqual(ids);
    expect(tabs.map((tab) => tab.label)).toEqual(labels);
    expect(studioHeading(isAdmin).title).toBe(heading);
  });

  it('badges count pending submissions (pulsing) and open feedback', () => {
    const tabs = studioTabs(true, { pendingSubmissions: 2, openFeedback: 5 });
    expect(tabs.map((tab) => [tab.id, tab.badge])).toEqual([
      ['projects', 0],
      ['submissions', 2],
      ['greenlight', 0],
      ['team', 0],
      ['feedback', 5],
      ['launcher', 0],
    ]);
    expect(tabs.find((tab) => tab.id === 'submissions')?.pulse).toBe(true);
  });

  it.each<[StudioTabId, string | null]>([
    ['projects', 'Add New Game'],
    ['submissions', 'Refresh Submissions'],
    ['greenlight', null],
    ['team', 'Add Team Member'],
    ['feedback', 'Refresh Feedback'],
    ['launcher', 'Refresh Releases'],
  ])('the header action of %s is %s', (tab, label) => expect(headerAction(tab)?.label ?? null).toBe(label));
});

describe('the titles each list holds', () => {
  const apps = [
    title('admin-only', { canAdmin: true }),
    title('owned-flag', { isOwner: true }),
    title('owned-id', { ownerId: 'u1' }),
    title('other', { ownerId: 'u2' }),
    title('unowned'),
  ];

  it.each<[string, CurrentUser | null, string[], string[]]>([
    ['an administrator sees all', user('admin'), ['admin-only', 'owned-flag', 'owned-id', 'other', 'unowned'], ['admin-only', 'owned-flag', 'owned-id', 'other', 'unowned']],
    ['an owner: canAdmin is listed but is not ownership', user('user'), ['admin-only', 'owned-flag', 'owned-id'], ['owned-flag', 'owned-id']],
    ['nobody signed in: only the flags count', null, ['admin-only', 'owned-flag'], ['owned-flag']],
  ])('%s', (_name, who, visible, owned) => {
    expect(visibleTitles(apps, who).map((app) => app.id)).toEqual(visible);
    expect(ownedTitles(apps, who).map((app) => app.id)).toEqual(owned);
  });

  it.each<[string, string | null, string | null]>([
    ['the named title', 'b', 'b'],
    ['a title the user may not administer', 'hidden', 'a'],
    ['no initial id', null, 'a'],
  ])('the initial title for %s', (_name, initialId, expected) => {
    expect(initialTitle([title('a'), title('b')], initialId)?.id ?? null).toBe(expected);
  });

  it('no visible title gives none', () => expect(initialTitle([], 'a')).toBeNull());

  it.each<[string, CatalogApp | null, string[], string | null]>([
    ['the selected title when owned', title('b'), ['a', 'b'], 'b'],
    ['the first owned title otherwise', title('x'), ['a', 'b'], 'a'],
    ['the first owned title for a draft', null, ['a'], 'a'],
    ['none without owned titles', title('x'), [], null],
  ])('the Greenlight tab starts on %s', (_name, selected, owned, expected) => {
    expect(pitchManagerInitialId(selected, owned.map((id) => title(id)))).toBe(expected);
  });
});

describe('formatStorageBytes', () => {
  it.each<[number | null | undefined, string]>([
    [undefined, '0 B'],
    [null, '0 B'],
    [0, '0 B'],
    [-5, '0 B'],
    [Number.NaN, '0 B'],
    [1, '1.00 B'],
    [512, '512.00 B'],
    [1023, '1023.00 B'],
    [1024, '1.00 KB'],
    [1536, '1.50 KB'],
    [26_214_400, '25.00 MB'],
    [1024 ** 3, '1.00 GB'],
    [10_737_418_240, '10.00 GB'],
    [1024 ** 4, '1.00 TB'],
    [1024 ** 5, '1024.00 TB'],
    [3 * 1024 ** 5, '3072.00 TB'],
  ])('%s bytes read %s', (bytes, text) => expect(formatStorageBytes(bytes)).toBe(text));
});
