import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { ChatChannel, ChatMember, CurrentUser } from '../../frame/api/types';
import { readList } from '../../frame/api/read_reply';
import { ChatMemberRecord } from '../../frame/api/records_social';
import {
  activeTextChannel,
  activityText,
  authorAsMember,
  authorRole,
  canDeleteMessage,
  canManageChat,
  continuesGroup,
  firstChannelId,
  footerInitial,
  footerName,
  memberGroups,
  pendingMessage,
  roleBadge,
} from './chat_rules';
import { formatChatTime } from '../messages/message_time';
import { firstLoad, mergePollReply, settleSend, withFirstPage } from '../messages/stream_rules';
import type { ChatMessage } from './chat_types';

const T0 = Date.parse('2026-03-03T12:00:00.000Z');
const at = (ms: number) => new Date(T0 + ms).toISOString();
const msg = (id: string, userId: string, ms = 0, extra: Partial<ChatMessage> = {}): ChatMessage => ({
  id,
  channelId: 'c',
  appId: 'a',
  userId,
  userName: userId,
  userRole: 'playtester',
  content: id,
  createdAt: at(ms),
  ...extra,
});
const user = (globalRole: string, id = 'me'): CurrentUser => ({ id, email: `${id}@x.test`, displayName: id, globalRole, projectAccess: {}, tovrenBucks: 0 }) as CurrentUser;
const title = (userAccessLevel: string) => ({ id: 'a', userAccessLevel }) as CatalogApp;

describe('message groups', () => {
  it.each<[string, ChatMessage | undefined, ChatMessage, boolean]>([
    ['the first message', undefined, msg('b', 'ann', 0), false],
    ['same author 299,999 ms later', msg('a', 'ann', 0), msg('b', 'ann', 299_999), true],
    ['same author 300,000 ms later', msg('a', 'ann', 0), msg('b', 'ann', 300_000), false],
    ['same author 299,999 ms earlier (arrival order)', msg('a', 'ann', 299_999), msg('b', 'ann', 0), true],
    ['another author at once', msg('a', 'bob', 0), msg('b', 'ann', 1), false],
    ['an unreadable time', msg('a', 'ann', 0), msg('b', 'ann', 0, { createdAt: 'soon' }), false],
  ])('%s', (_name, previous, message, expected) => {
    expect(continuesGroup(previous, message)).toBe(expected);
  });

  it('a message of someone else in between starts a new group', () => {
    const list = [msg('a', 'ann', 0), msg('b', 'bob', 1_000), msg('c', 'ann', 2_000)];
    expect(list.map((m, i) => continuesGroup(list[i - 1], m))).toEqual([false, false, false]);
  });
});

describe('who may do what', () => {
  // global role, title level → manages, author role
  it.each<[string, string, boolean, string]>([
    ['admin', 'playtester', true, 'admin'],
    ['admin', 'none', true, 'admin'],
    ['user', 'developer', true, 'developer'],
    ['user', 'admin', true, 'developer'],
    ['playtester', 'developer', true, 'developer'],
    ['user', 'playtester', false, 'playtester'],
    ['playtester', 'playtester', false, 'playtester'],
    ['user', 'none', false, 'playtester'],
  ])('%s on a %s title', (globalRole, level, manages, role) => {
    expect(canManageChat(user(globalRole), title(level))).toBe(manages);
    expect(authorRole(user(globalRole), title(level))).toBe(role);
  });

  it('signed out, nobody manages unless the title says so, and the author is a playtester', () => {
    expect(canManageChat(null, title('playtester'))).toBe(false);
    expect(authorRole(null, title('playtester'))).toBe('playtester');
  });

  // Deletion: one's own messages, or any for a global administrator; a title's developers and
  // administrators have no such right.
  it.each<[string, CurrentUser | null, string, boolean]>([
    ['own message', user('playtester', 'me'), 'me', true],
    ['another user\'s, as a playtester', user('playtester', 'me'), 'you', false],
    ['another user\'s, as a plain user', user('user', 'me'), 'you', false],
    ['another user\'s, as a global admin', user('admin', 'me'), 'you', true],
    ['signed out', null, 'unknown', false],
  ])('delete: %s', (_name, viewer, author, expected) => {
    expect(canDeleteMessage({ userId: author }, viewer)).toBe(expected);
  });
});

describe('the open channel', () => {
  const text = (id: string, channelType?: string) => ({ id, appId: 'a', name: id, channelType, createdAt: at(0) }) as ChatChannel;
  it.each<[string, ChatChannel[], string | null, string | null, string | null]>([
    ['an empty list', [], null, null, null],
    ['text first', [text('v', 'voice'), text('t', 'text')], null, 't', 't'],
    ['a missing type is a text channel', [text('v', 'voice'), text('t')], null, 't', 't'],
    ['only voice channels', [text('v1', 'voice'), text('v2', 'voice')], 'v1', 'v1', 'v1'],
    ['the active text channel', [text('t1', 'text'), text('t2', 'text')], 't2', 't1', 't2'],
    ['a voice id falls back to the first text channel', [text('t1', 'text'), text('v', 'voice')], 'v', 't1', 't1'],
    ['other types are not text', [text('s', 'stage'), text('t', 'text')], null, 't', 't'],
  ])('%s', (_name, channels, activeId, first, shown) => {
    expect(firstChannelId(channels)).toBe(first);
    expect(activeTextChannel(channels, activeId)?.id ?? null).toBe(shown);
  });
});

describe('the message stream', () => {
  it.each<[string, ChatMessage[], ChatMessage[], string[], string | null]>([
    ['an empty reply', [msg('a', 'ann', 0)], [], ['a'], null],
    ['only repeats add nothing and move no cursor', [msg('a', 'ann', 0), msg('b', 'bob', 5)], [msg('a', 'ann', 0), msg('b', 'bob', 5)], ['a', 'b'], null],
    ['new entries append in reply order', [msg('a', 'ann', 0)], [msg('c', 'bob', 9), msg('b', 'ann', 5)], ['a', 'c', 'b'], at(5)],
    ['a repeat among new entries is skipped', [msg('a', 'ann', 0)], [msg('a', 'ann', 0), msg('b', 'bob', 5)], ['a', 'b'], at(5)],
    ['an id twice in one reply is taken once', [], [msg('b', 'bob', 5), msg('b', 'bob', 5)], ['b'], at(5)],
  ])('%s', (_name, list, reply, ids, cursor) => {
    const merged = mergePollReply(list, reply);
    expect(merged.list.map((m) => m.id)).toEqual(ids);
    expect(merged.cursor).toBe(cursor);
  });

  it('knows the messages of earlier polls and sends when the list has grown and changed since', () => {
    const first = withFirstPage([], [msg('a', 'ann', 0)], () => false);
    const polled = mergePollReply(first.list, [msg('b', 'bob', 5)]).list;
    const sent = settleSend([...polled, msg('temp_1', 'me', 6, { isSending: true })], 'temp_1', msg('m1', 'me', 6));
    const merged = mergePollReply(sent, [msg('b', 'bob', 5), msg('m1', 'me', 6), msg('a', 'ann', 0), msg('c', 'bob', 9)]);
    expect(merged.list.map((m) => m.id)).toEqual(['a', 'b', 'm1', 'c']);
    expect(mergePollReply(merged.list, [msg('c', 'bob', 9), msg('b', 'bob', 5)])).toEqual({ list: merged.list, cursor: null });
  });

  it('the first load takes the whole list and the last element\'s time', () => {
    expect(firstLoad([msg('a', 'ann', 7), msg('b', 'bob', 3)])).toEqual({ list: [msg('a', 'ann', 7), msg('b', 'bob', 3)], cursor: at(3) });
    expect(firstLoad([])).toEqual({ list: [], cursor: null });
  });

  const pending = msg('temp_1', 'me', 0, { isSending: true });
  it.each<[string, ChatMessage[], ChatMessage | null, Partial<ChatMessage>[]]>([
    ['sent: the server record takes the pending place', [pending, msg('x', 'bob', 1)], msg('m1', 'me', 2), [{ id: 'm1', isSending: false }, { id: 'x' }]],
    ['sent, but a poll brought it first: the pending entry goes', [pending, msg('m1', 'me', 2)], msg('m1', 'me', 2), [{ id: 'm1' }]],
    ['failed: kept in place and marked', [pending, msg('x', 'bob', 1)], null, [{ id: 'temp_1', isSending: false, error: 'Failed to send' }, { id: 'x' }]],
  ])('%s', (_name, list, sent, expected) => {
    const settled = settleSend(list, 'temp_1', sent);
    expect(settled).toHaveLength(expected.length);
    settled.forEach((message, i) => expect(message).toMatchObject(expected[i]));
  });
});

describe('a pending message', () => {
  const now = new Date(T0);
  it.each<[string, Parameters<typeof pendingMessage>[0]['user'], string, Partial<ChatMessage>]>([
    ['signed out', null, 'playtester', { userId: 'unknown', userName: 'You', userRole: 'playtester' }],
    ['an admin', { id: 'u1', globalRole: 'admin', displayName: 'Ada', email: 'ada@x.test' }, 'playtester', { userId: 'u1', userName: 'Ada', userRole: 'admin' }],
    ['no display name', { id: 'u2', globalRole: 'user', displayName: '', email: 'bo@x.test' }, 'developer', { userId: 'u2', userName: 'bo', userRole: 'developer' }],
  ])('%s', (_name, viewer, level, expected) => {
    const message = pendingMessage({ channelId: 'c1', app: title(level), user: viewer, content: 'hi', now });
    expect(message).toMatchObject({ ...expected, id: `temp_${T0}`, channelId: 'c1', appId: 'a', content: 'hi', createdAt: now.toISOString(), isSending: true });
  });
});

describe('times', () => {
  const now = new Date(2026, 2, 3, 18, 30);
  it.each<[string, string, RegExp]>([
    ['earlier today', new Date(2026, 2, 3, 9, 5).toISOString(), /^Today at \d{2}:\d{2}( [AP]M)?$/],
    ['yesterday', new Date(2026, 2, 2, 23, 59).toISOString(), /^Mar 2 at \d{2}:\d{2}( [AP]M)?$/],
    ['the same day a year before', new Date(2025, 2, 3, 9, 5).toISOString(), /^Mar 3 at /],
    ['unreadable', 'not a time', /^$/],
  ])('%s', (_name, iso, expected) => {
    expect(formatChatTime(iso, now, 'en-US')).toMatch(expected);
  });
});

describe('members', () => {
  const member = (id: string, role: string, isOnline: boolean, displayName = id): ChatMember => ({ id, role, isOnline, displayName });

  it('groups by role in a fixed order, online first, then by name; other roles only count', () => {
    const groups = memberGroups([
      member('zed', 'playtester', true),
      member('amy', 'playtester', false),
      member('bob', 'playtester', true),
      member('dev', 'developer', false),
      member('odd', 'moderator', true),
      member('boss', 'admin', false),
    ]);
    expect(groups.map((g) => [g.heading, g.members.map((m) => m.id)])).toEqual([
      ['Orvel Management — 1', ['boss']],
      ['Developers — 1', ['dev']],
      ['Playtesters — 3', ['bob', 'zed', 'amy']],
    ]);
  });

  // Each member as the web API sends it, read by its decoder as the member list is.
  it.each<[string, object, string | null]>([
    ['developing', { ...member('a', 'developer', true), activity: { type: 'developing', text: 'Editing maps' } }, '🛠️ Editing maps'],
    ['playing', { ...member('a', 'developer', true), activity: { type: 'playing', text: 'Playing X' } }, '🎮 Playing X'],
    ['any other type', { ...member('a', 'developer', true), activity: { type: 'watching', text: 'Idle' } }, '🎮 Idle'],
    ['offline hides it', { ...member('a', 'developer', false), activity: { type: 'playing', text: 'Playing X' } }, null],
    ['no activity', member('a', 'developer', true), null],
    ['unreadable activity', { ...member('a', 'developer', true), activity: 'busy' }, null],
  ])('activity line: %s', (_name, entry, expected) => {
    const [read] = readList(ChatMemberRecord, { members: [entry] }, 'members');
    expect(activityText(read)).toBe(expected);
  });

  it('reads what the web API gave defensively', () => {
    const reply = { members: [{ id: 'a', displayName: 'Ann', role: 'admin', isOnline: true }, { displayName: 'no id' }, { id: 'b' }] };
    expect(readList(ChatMemberRecord, reply, 'members')).toEqual([
      { id: 'a', displayName: 'Ann', role: 'admin', avatarUrl: undefined, isOnline: true, activity: undefined },
      { id: 'b', displayName: '', role: '', avatarUrl: undefined, isOnline: false, activity: undefined },
    ]);
  });

  it('an author is shown from the member list, else from the message', () => {
    const members = [{ ...member('ann', 'admin', true, 'Ann A.'), avatarUrl: '/a.png' }];
    expect(authorAsMember(msg('1', 'ann'), members)).toEqual({ id: 'ann', displayName: 'Ann A.', role: 'admin', avatarUrl: '/a.png' });
    expect(authorAsMember(msg('2', 'bob', 0, { userRole: 'developer', userAvatarUrl: '/b.png' }), members)).toEqual({ id: 'bob', displayName: 'bob', role: 'developer', avatarUrl: '/b.png' });
  });
});

describe('labels', () => {
  it.each([
    ['admin', 'ORVEL MANAGER'],
    ['developer', 'DEV'],
    ['playtester', 'TESTER'],
    ['moderator', 'TESTER'],
    [undefined, 'TESTER'],
  ])('role %s reads %s', (role, label) => {
    expect(roleBadge(role).label).toBe(label);
  });

  it.each([
    [{ displayName: 'dana', email: 'd@x.test' }, 'D', 'dana'],
    [{ displayName: '', email: 'eve@x.test' }, 'E', 'eve'],
  ])('footer of %o', (account, initial, name) => {
    expect(footerInitial(account)).toBe(initial);
    expect(footerName(account)).toBe(name);
  });
});
