import { describe, expect, it } from 'vitest';
import type { Activity, FriendsReply } from '../api/types';
import { squareCrop } from './avatar_resize';
import { resizeAvatarImage } from './avatar_resize';
import { activityLine, bucksText, lastSeenText, memberSinceText, relationTo, shownRole } from './profile_rules';
import { avatarLetter, roleColours } from './UserAvatar';

const NOW = new Date('2026-09-20T12:00:00Z');
const ago = (minutes: number) => new Date(NOW.getTime() - minutes * 60_000).toISOString();

describe('last seen', () => {
  it.each([
    [undefined, 'Offline'],
    ['not a date', 'Offline'],
    [ago(2), 'Active just now'],
    [ago(5), 'Active 5m ago'],
    [ago(59), 'Active 59m ago'],
    [ago(90), 'Active 1h ago'],
    [ago(23 * 60 + 59), 'Active 23h ago'],
    [ago(30 * 60), 'Active yesterday'],
    [ago(47 * 60), 'Active yesterday'],
    ['2026-09-20T11:30:00', 'Active 30m ago'],
  ])('%s reads %s', (seen, expected) => expect(lastSeenText(seen, NOW, 'en-US')).toBe(expected));

  it('older than two days shows the date', () => expect(lastSeenText(ago(3 * 24 * 60), NOW, 'en-US')).toBe('Last seen Sep 17'));
});

describe('shown role', () => {
  const maintainer = 'tovren maintainer';
  it.each([
    [{ id: '1', displayName: 'Pat', role: 'playtester' }, 'playtester', 'Playtester'],
    [{ id: '1', displayName: 'Pat', role: 'developer' }, 'developer', 'Developer'],
    [{ id: '1', displayName: 'Pat', role: 'admin' }, 'admin', 'Orvel Manager'],
    [{ id: '1', displayName: 'Pat' }, 'playtester', 'Playtester'],
    [{ id: '1', displayName: 'The Tovren Maintainer', role: 'playtester' }, 'admin', 'Orvel Manager'],
    [{ id: '1', displayName: 'Tovren Maintainer' }, 'admin', 'Orvel Manager'],
    [{ id: '1', displayName: 'Tovren Maintainer', role: 'developer' }, 'developer', 'Orvel Manager'],
  ])('%j shows %s labelled %s', (member, role, label) => expect(shownRole(member, null, maintainer)).toEqual({ role, label }));
});

describe('profile texts', () => {
  it.each([
    [undefined, 'Early Member'],
    ['garbage', 'Early Member'],
    ['2025-03-04T00:00:00Z', 'March 2025'],
  ])('member since %s', (created, expected) => expect(memberSinceText(created, 'en-US')).toBe(expected));

  it.each([
    [1234, '1,234 Bucks'],
    [undefined, '—'],
  ])('bucks %s', (bucks, expected) => expect(bucksText(bucks, 'en-US')).toBe(expected));

  it.each<[boolean, Activity | null, string]>([
    [false, { type: 'playing', text: 'Playing Vantrel' }, 'Currently not active in launcher'],
    [true, null, 'Active in Community'],
    [true, { type: 'playing', text: 'Playing Vantrel' }, '🎮 Playing Vantrel'],
    [true, { type: 'developing', text: 'Editing Mirelay' }, '🛠️ Editing Mirelay'],
  ])('online %s with %j', (online, activity, expected) => expect(activityLine(online, activity)).toBe(expected));
});

describe('relation', () => {
  const entry = (id: string) => ({ friendshipId: `f-${id}`, user: { id, displayName: id } });
  const friends = { friends: [entry('a')], outgoing: [entry('b')], incoming: [entry('c')] } as FriendsReply;
  it.each([
    ['me', 'me', friends, { kind: 'self' }],
    ['a', 'me', friends, { kind: 'friends' }],
    ['b', 'me', friends, { kind: 'pending_outgoing' }],
    ['c', 'me', friends, { kind: 'pending_incoming', friendshipId: 'f-c' }],
    ['d', 'me', friends, { kind: 'none' }],
    ['a', 'me', null, { kind: 'none' }],
  ])('member %s', (member, self, reply, expected) => expect(relationTo(member, self, reply)).toEqual(expected));
});

describe('avatar', () => {
  it.each([
    ['', 'U'],
    ['ada', 'A'],
    ['Émile', 'É'],
  ])('letter of "%s" is %s', (name, letter) => expect(avatarLetter(name)).toBe(letter));

  it('looks the role up in any letter case', () => {
    expect(roleColours('Admin')).toBe(roleColours('admin'));
    expect(roleColours('admin')).toContain('from-rose-600');
    expect(roleColours('guest')).toContain('from-slate-700');
  });

  it.each([
    [1000, 500, 256, { sx: 250, sy: 0, side: 500, output: 256 }],
    [100, 80, 256, { sx: 10, sy: 0, side: 80, output: 80 }],
    [301, 600, 256, { sx: 0, sy: 150, side: 301, output: 256 }],
  ])('a %sx%s picture is cut to %j', (w, h, max, expected) => expect(squareCrop(w, h, max)).toEqual(expected));

  it('refuses a file that is not an image before decoding it', async () => {
    const file = new File(['hello'], 'notes.txt', { type: 'text/plain' });
    await expect(resizeAvatarImage(file)).rejects.toThrow('Please select a valid image file (PNG, JPG, WebP, etc.)');
  });
});
