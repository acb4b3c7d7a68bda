import { describe, expect, it } from 'vitest';
import type { CurrentUser, DeveloperTask } from '../../frame/api/types';
import type { KvscChangelist, P4Changelist } from '../../frame/native/types';
import {
  assigneeFields,
  assigneeOptions,
  checkinsForTask,
  filterBoardTasks,
  mergeCheckins,
  neighbourColumn,
  NO_FILTERS,
  toCollaborators,
  type BoardFilters,
  type LinkedCheckin,
} from './board_rules';

const me = { id: 'u1', displayName: 'Pat', avatarUrl: 'me.png' } as CurrentUser;
const task = (id: string, fields: Partial<DeveloperTask> = {}): DeveloperTask => ({
  id,
  appId: 'vantrel',
  title: `Task ${id}`,
  category: 'feature',
  priority: 'medium',
  status: 'todo',
  ...fields,
});
const tasks = [
  task('a', { taskKey: 'VANT-1', title: 'Grapple hook', category: 'bug', priority: 'high', assignedToUserId: 'u1' }),
  task('b', { taskKey: 'VANT-2', title: 'Menu music', category: 'sound', description: 'Loop the vant-1 theme', assignedToUserId: 'u2' }),
  task('c', { taskKey: 'VANT-3', title: 'Lighting pass', category: 'art', priority: 'high', description: null }),
];

describe('filterBoardTasks', () => {
  const ids = (filters: Partial<BoardFilters>, user: CurrentUser | null = me) =>
    filterBoardTasks(tasks, { ...NO_FILTERS, ...filters }, user).map((entry) => entry.id);

  it.each<[string, Partial<BoardFilters>, CurrentUser | null, string[]]>([
    ['no filter', {}, me, ['a', 'b', 'c']],
    ['category', { category: 'sound' }, me, ['b']],
    ['priority', { priority: 'high' }, me, ['a', 'c']],
    ['category and priority together', { category: 'art', priority: 'high' }, me, ['c']],
    ['assigned to me', { assignee: 'me' }, me, ['a']],
    ['assigned to me with nobody signed in', { assignee: 'me' }, null, []],
    ['a given assignee', { assignee: 'u2' }, me, ['b']],
    ['lower-case key finds the key and any text holding it', { search: 'vant-1' }, me, ['a', 'b']],
    ['title regardless of case', { search: '  LIGHTING ' }, me, ['c']],
    ['blank search is no search', { search: '   ' }, me, ['a', 'b', 'c']],
    ['search and filter together', { search: 'vant', priority: 'high' }, me, ['a', 'c']],
    ['nothing matches', { search: 'zzz' }, me, []],
  ])('%s', (_name, filters, user, expected) => {
    expect(ids(filters, user)).toEqual(expected);
  });
});

describe('neighbourColumn', () => {
  it.each<[string | undefined, -1 | 1, string | null]>([
    ['todo', 1, 'in_progress'],
    ['todo', -1, null],
    ['review', -1, 'in_progress'],
    ['review', 1, 'done'],
    ['done', 1, null],
    ['blocked', 1, null],
    [undefined, -1, null],
  ])('%s by %d is %s', (status, step, expected) => {
    expect(neighbourColumn(status, step)).toBe(expected);
  });
});

describe('checkins', () => {
  const kvsc: KvscChangelist[] = [{ id: 1, depotId: null, revision: 41, username: 'kai', description: 'Fix [VANT-1] hook', submittedAt: '2026-01-02T10:00:00Z', filesCount: 2 }];
  const p4: P4Changelist[] = [{ changelist: 900, date: '2026/01/03', user: 'pat', client: 'ws', description: 'see #12' }];

  it('lists kvsc checkins first, then Perforce, in the given order', () => {
    expect(mergeCheckins(kvsc, p4)).toEqual([
      { revision: 41, author: 'kai', description: 'Fix [VANT-1] hook', date: '2026-01-02T10:00:00Z', provider: 'TovrenSourceControl' },
      { revision: 900, author: 'pat', description: 'see #12', date: '2026/01/03', provider: 'Perforce' },
    ]);
  });

  const checkin = (revision: number, description: string): LinkedCheckin => ({ revision, author: 'kai', description, date: '', provider: 'Perforce' });
  const list = [
    checkin(1, 'Fix [vant-1] recoil'),
    checkin(2, 'tweak VANT-12 timings'),
    checkin(3, 'closes #12'),
    checkin(4, ''),
    checkin(5, 'unrelated VANT-2'),
  ];
  it.each<[string, Partial<DeveloperTask>, number[]]>([
    ['tag in any case, key with a further digit, and #12 all name task 1', { taskKey: 'VANT-1', taskNumber: 1 }, [1, 2, 3]],
    ['#12 names task 12', { taskKey: 'VANT-12', taskNumber: 12 }, [2, 3]],
    ['only its own key names task 2', { taskKey: 'VANT-2', taskNumber: 2 }, [5]],
    ['a task without key or number is linked to nothing', {}, []],
  ])('%s', (_name, fields, revisions) => {
    expect(checkinsForTask(task('x', fields), list).map((entry) => entry.revision)).toEqual(revisions);
  });
});

describe('assignees', () => {
  const people = [
    { userId: 'u1', displayName: 'Pat (as listed)', avatarUrl: 'listed.png' },
    { userId: 'u2', displayName: 'Kai', avatarUrl: null },
  ];

  it('offers unassigned, then me, then everybody else', () => {
    expect(assigneeOptions(me, people)).toEqual([
      { value: '', label: 'Unassigned' },
      { value: 'u1', label: 'Pat (You)' },
      { value: 'u2', label: 'Kai' },
    ]);
    expect(assigneeOptions(null, people).map((entry) => entry.label)).toEqual(['Unassigned', 'Pat (as listed)', 'Kai']);
  });

  it.each<[string, string | null, CurrentUser | null, object]>([
    ['a collaborator', 'u2', me, { assignedToUserId: 'u2', assignedToName: 'Kai', assignedToAvatar: null }],
    ['the listed record wins over the signed-in one', 'u1', me, { assignedToUserId: 'u1', assignedToName: 'Pat (as listed)', assignedToAvatar: 'listed.png' }],
    ['an unlisted id takes the signed-in user', 'u9', me, { assignedToUserId: 'u9', assignedToName: 'Pat', assignedToAvatar: 'me.png' }],
    ['unassigned', null, me, { assignedToUserId: null, assignedToName: null, assignedToAvatar: null }],
  ])('%s', (_name, id, user, expected) => {
    expect(assigneeFields(id, people, user)).toEqual(expected);
  });

  it('reads only usable access-list entries', () => {
    expect(toCollaborators([{ userId: 'u2', displayName: 'Kai', avatarUrl: 'k.png', email: 'k@x' }, { displayName: 'no id' }, null, { userId: 'u3' }])).toEqual([
      { userId: 'u2', displayName: 'Kai', avatarUrl: 'k.png' },
      { userId: 'u3', displayName: 'u3', avatarUrl: null },
    ]);
  });
});
