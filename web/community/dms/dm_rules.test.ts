import { describe, expect, it } from 'vitest';
import type { DMConversation, FriendEntry, FriendUser } from '../../frame/api/types';
import { readList, readReply } from '../../frame/api/read_reply';
import { DMConversationRecord, FriendsReplyRecord } from '../../frame/api/records_social';
import { LONG_TEXT_LIMIT } from '../../frame/ui/long_text';
import { composerPlaceholder, conversationPreview, groupMembersLine, joinAction, matchingFriends, mergeFriends, pendingDm, summaryContextName, toggleSelection } from './dm_rules';

const friend = (fields: Partial<FriendUser>): FriendUser => ({ id: 'f1', displayName: 'Sam', ...fields });
const entry = (id: string, displayName: string, email: string): FriendEntry => ({ friendshipId: `fs_${id}`, user: { id, displayName, email } });
const people = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `p${i}`, displayName: `P${i}`, isOnline: i % 2 === 0 }));

describe('joining a friend', () => {
  it.each<[string, FriendUser, ReturnType<typeof joinAction>]>([
    ['playing in a session joins it directly', friend({ activity: { type: 'playing', text: 'Playing Vantrel', appId: 'vantrel', sessionId: 's1' } }), { label: 'Join Session', tooltip: "Directly join Sam's EOS session in Playing Vantrel", appId: 'vantrel', sessionId: 's1' }],
    ['playing without a session joins the title', friend({ activity: { type: 'playing', text: 'Playing Vantrel', appId: 'vantrel' } }), { label: 'Join', tooltip: 'Join Sam in Playing Vantrel', appId: 'vantrel' }],
    ['playing without a title cannot be joined', friend({ activity: { type: 'playing', text: 'Playing' } }), null],
    ['developing cannot be joined', friend({ activity: { type: 'developing', text: 'Editing', appId: 'vantrel' } }), null],
    ['no activity', friend({}), null],
  ])('%s', (_name, user, expected) => expect(joinAction(user)).toEqual(expected));
});

describe('the conversation list', () => {
  const invite = 'TOVREN_INVITE:not json at all';
  it.each<[string, Partial<DMConversation>, string]>([
    ['a group with a last message names its sender', { isGroup: true, participants: people(3), lastMessage: { senderName: 'Ann', content: 'hi' } as never }, 'Ann: hi'],
    ['a group invite, even one that is no JSON', { isGroup: true, lastMessage: { senderName: 'Ann', content: invite } as never }, 'Ann: 🎮 Game Invite'],
    ['a quiet group counts its members', { isGroup: true, participants: people(3) }, '3 members'],
    ['a friend online with an activity shows it', { recipient: friend({ isOnline: true, activity: { type: 'developing', text: 'Editing' } }), lastMessage: { content: 'x' } as never }, '🛠️ Editing'],
    ['an offline friend shows the last message', { recipient: friend({ isOnline: false, activity: { type: 'playing', text: 'Old' } }), lastMessage: { content: 'see you' } as never }, 'see you'],
    ['a direct invite', { recipient: friend({}), lastMessage: { content: invite } as never }, '🎮 Game Invite'],
    ['nothing said yet', { recipient: friend({}) }, 'Started a conversation'],
    ['a long last message shows its start', { recipient: friend({}), lastMessage: { content: 'w'.repeat(LONG_TEXT_LIMIT + 5) } as never }, 'w'.repeat(LONG_TEXT_LIMIT)],
  ])('%s', (_name, fields, text) => expect(conversationPreview({ id: 'c', ...fields } as DMConversation).text).toBe(text));

  it.each<[number, string]>([
    [3, '3 members • 2 online • P0, P1, P2'],
    [4, '4 members • 2 online • P0, P1, P2...'],
  ])('a group of %i lists at most three names', (n, line) => expect(groupMembersLine({ id: 'g', isGroup: true, participants: people(n) })).toBe(line));

  // A group the web API sent without participants, or with unreadable ones, reads as having none.
  it.each<[string, unknown]>([
    ['absent', undefined],
    ['not a list', 'everyone'],
  ])('a group whose participants are %s counts none', (_name, participants) => {
    const [group] = readList(DMConversationRecord, { conversations: [{ id: 'g', isGroup: true, participants }] }, 'conversations');
    expect(conversationPreview(group).text).toBe('0 members');
    expect(groupMembersLine(group)).toBe('0 members • 0 online • ');
  });

  it.each<[string, Partial<DMConversation>, string, string]>([
    ['a named group', { isGroup: true, title: 'Squad' }, 'Message Squad... (Enter to send, Shift+Enter for newline)', 'Squad'],
    ['a group renamed to nothing', { isGroup: true, title: '' }, 'Message group... (Enter to send, Shift+Enter for newline)', 'Group Chat'],
    ['a friend', { recipient: friend({}) }, 'Message @Sam... (Enter to send, Shift+Enter for newline)', '@Sam'],
    ['a friend without a name', { recipient: friend({ displayName: '' }) }, 'Message @friend... (Enter to send, Shift+Enter for newline)', '@Friend'],
  ])('%s', (_name, fields, placeholder, context) => {
    const conversation = { id: 'c', ...fields } as DMConversation;
    expect(composerPlaceholder(conversation)).toBe(placeholder);
    expect(summaryContextName(conversation)).toBe(context);
  });
});

describe('picking friends', () => {
  const friends = [entry('a', 'Alice', 'alice@x.test'), entry('b', 'Bob', 'bob@y.test'), entry('c', 'Carol', 'carol@x.test')];
  it.each<[string, string, string[], string[]]>([
    ['by name, ignoring case', 'ALI', [], ['a']],
    ['by address', 'x.test', [], ['a', 'c']],
    ['leaving out those in the group', 'x.test', ['a'], ['c']],
    ['an empty search lists everyone', '', [], ['a', 'b', 'c']],
  ])('%s', (_name, search, exclude, ids) => expect(matchingFriends(friends, search, new Set(exclude)).map((f) => f.user.id)).toEqual(ids));

  it('keeps the order of the ticks', () => {
    let selection: string[] = [];
    for (const id of ['c', 'a', 'b', 'a']) selection = toggleSelection(selection, id);
    expect(selection).toEqual(['c', 'b']);
  });

  it('reads a partial friends reply as empty lists, without the entries that name nobody', () => {
    const reply = { friends: [entry('a', 'A', 'a@x'), { friendshipId: 'fs_x' }, { friendshipId: 'fs_y', user: { displayName: 'no id' } }, null], incoming: null };
    expect(readReply(FriendsReplyRecord, reply, 'friends')).toEqual({ friends: [entry('a', 'A', 'a@x')], incoming: [], outgoing: [] });
  });
});

it.each<[string, Parameters<typeof pendingDm>[0]['user'], string, string]>([
  ['a display name', { id: 'u1', displayName: 'Pat', email: 'pat@x.test' }, 'u1', 'Pat'],
  ['the address before the at sign', { id: 'u1', displayName: '', email: 'pat@x.test' }, 'u1', 'pat'],
  ['signed out', null, 'you', 'You'],
])('a message on its way carries %s', (_name, user, senderId, senderName) => {
  const now = new Date(1_700_000_000_000);
  expect(pendingDm({ conversationId: 'c1', user, content: 'hi', now })).toMatchObject({ id: 'temp_1700000000000', conversationId: 'c1', senderId, senderName, content: 'hi', createdAt: now.toISOString(), isSending: true });
});

describe('a reload of friends and requests', () => {
  const entry = (id: string, isOnline: boolean): FriendEntry => ({ friendshipId: `fs_${id}`, user: { id, displayName: id, email: `${id}@x.test`, isOnline } });
  const held = { friends: [entry('ann', true), entry('bob', false)], incoming: [entry('cyd', false)], outgoing: [] };

  it('leaves what the view holds as it is when nothing changed', () => {
    expect(mergeFriends(held, readReply(FriendsReplyRecord, JSON.parse(JSON.stringify(held)), 'friends'))).toBe(held);
  });

  it('changes only the list and the entry that changed', () => {
    const next = mergeFriends(held, { ...JSON.parse(JSON.stringify(held)), friends: [entry('ann', true), entry('bob', true)] });
    expect(next).not.toBe(held);
    expect(next.friends[0]).toBe(held.friends[0]);
    expect(next.friends[1].user.isOnline).toBe(true);
    expect(next.incoming).toBe(held.incoming);
  });
});
