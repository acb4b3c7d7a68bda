import { describe, expect, it } from 'vitest';
import { harness, MemoryStorage } from '../testing/api_fakes';
import type { LibraryFirst } from '../catalog/library_first';
import type { CatalogApp } from '../catalog/types';
import { isDevPrivileged } from '../shell/shell_settings';
import type { CurrentUser } from './types';

// The catalogue copy is written at once rather than at the page's next idle moment, which would
// come after this file's environment has closed.
function writingAtOnce() {
  const storage = new MemoryStorage();
  return harness({ storage, store: { storage, later: (write) => write() } });
}

const TITLES = 20_000;
const viewer = { id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;

type Order = 'as numbered' | 'reversed' | 'interleaved';
type Follows = 'in the reply' | 'local, the reply marking none' | 'local beside the reply, signed out';
type Grant = 'none' | 'owner id' | 'canAdmin' | 'isOwner' | "another account's owner id";

interface Case {
  order: Order;
  follows: Follows;
  grant: Grant;
  on: 'first' | 'last';
  // Entries the title's record drops: no id, an empty id, not a record.
  unreadable?: boolean;
  developer: boolean;
}

function reply({ order, follows, grant, on, unreadable }: Case): unknown[] {
  const indexes = Array.from({ length: TITLES }, (_, index) => index);
  if (order === 'reversed') indexes.reverse();
  if (order === 'interleaved') indexes.sort((a, b) => (a % 7) - (b % 7) || a - b);
  const titles: Record<string, unknown>[] = indexes.map((index) => ({
    // Every tenth id is a number, which the record reads as its text.
    id: index % 10 === 3 ? index : `t${index}`,
    name: `Title ${index}`,
    tags: ['Action'],
    iconUrl: `https://cdn.test/${index}.png`,
    ...(follows !== 'local, the reply marking none' && index % 25 === 0 ? { isFollowed: true } : { isFollowed: false }),
  }));
  const target = titles[on === 'first' ? 0 : titles.length - 1];
  if (grant === 'owner id') target.ownerId = viewer.id;
  if (grant === "another account's owner id") target.ownerId = 'someone else';
  if (grant === 'canAdmin') target.canAdmin = true;
  if (grant === 'isOwner') target.isOwner = true;
  const entries: unknown[] = titles;
  if (unreadable) entries.splice(0, 0, { name: 'no id' }, 'not a title', { id: '', isFollowed: true });
  if (unreadable) entries.splice(30, 0, { id: null, canAdmin: true });
  return entries;
}

const cases: Case[] = [
  { order: 'as numbered', follows: 'in the reply', grant: 'none', on: 'first', developer: false },
  { order: 'as numbered', follows: 'in the reply', grant: 'owner id', on: 'first', developer: true },
  { order: 'reversed', follows: 'in the reply', grant: 'owner id', on: 'last', developer: true },
  { order: 'interleaved', follows: 'local, the reply marking none', grant: 'canAdmin', on: 'last', developer: true },
  { order: 'reversed', follows: 'local, the reply marking none', grant: 'isOwner', on: 'first', developer: true },
  { order: 'as numbered', follows: 'local beside the reply, signed out', grant: "another account's owner id", on: 'last', developer: false },
  { order: 'interleaved', follows: 'local beside the reply, signed out', grant: 'canAdmin', on: 'first', unreadable: true, developer: true },
  { order: 'reversed', follows: 'in the reply', grant: 'none', on: 'last', unreadable: true, developer: false },
];

describe('the library of 20,000 titles', () => {
  it.each(cases)('first screen equals the whole list: $order, follows $follows, $grant on the $on title (unreadable entries: $unreadable)', async (c) => {
    const h = writingAtOnce();
    if (c.follows !== 'local beside the reply, signed out') await h.signIn();
    // Followed here: titles the reply does not mark (and one it does).
    if (c.follows !== 'in the reply') h.storage.setItem('tovren_launcher_local_follows', JSON.stringify(['t1', 't2', '13', 't25', 'gone']));
    const entries = reply(c);
    h.reply(() => ({ body: { apps: entries } }));
    const told: LibraryFirst[] = [];
    const whole = await h.client.fetchApps((first) => told.push(first));

    expect(told).toHaveLength(1);
    const [first] = told;
    // The rows are the whole list's first ones, the same records, in the reply's order.
    expect(first.rows).toHaveLength(40);
    first.rows.forEach((row, index) => expect(row).toBe(whole[index]));
    const readable = entries.filter((entry): entry is { id: string | number } => typeof entry === 'object' && entry !== null && 'id' in entry && entry.id !== '' && entry.id !== null);
    expect(whole.map((app) => app.id)).toEqual(readable.map((entry) => String(entry.id)));
    expect(first.total).toBe(whole.length);
    expect(first.followed).toBe(whole.filter((app: CatalogApp) => app.isFollowed === true).length);
    expect(first.followed).toBeGreaterThan(0);
    expect(isDevPrivileged(viewer, first.grants)).toBe(c.developer);
    expect(isDevPrivileged(viewer, whole)).toBe(c.developer);
  });

  it('a catalogue of ordinary length is read in one go, without a first screen', async () => {
    const h = writingAtOnce();
    h.reply(() => ({ body: { apps: Array.from({ length: 499 }, (_, index) => ({ id: `t${index}` })) } }));
    const told: LibraryFirst[] = [];
    expect(await h.client.fetchApps((first) => told.push(first))).toHaveLength(499);
    expect(told).toEqual([]);
  });
});
