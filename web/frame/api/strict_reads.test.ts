// The reads the page polls, asked strictly: a failure rejects with its cause, so that a poll
// keeps its last good list and backs off, where the quiet style would answer an empty or local
// list that would replace it.
import { describe, expect, it } from 'vitest';
import { harness, type Reply } from '../testing/api_fakes';
import type { ApiClient } from './client';
import type { ReadOptions } from './context';
import { replyOf } from './deadline';
import { readReplyWithLists } from './read_reply';
import { FRIEND_LISTS, FriendsReplyRecord } from './records_social';

// The success body of the friends read, kept unread, read as the client reads it (as the social
// view's worker does).
const readFriendsBody = async (body: Blob) => readReplyWithLists(FriendsReplyRecord, await replyOf(200, 'OK', await body.text()).json(), 'friends', FRIEND_LISTS);

type Read = (client: ApiClient, options: ReadOptions) => Promise<unknown>;

const READS: [string, Read][] = [
  ['getChatChannels', (c, o) => c.getChatChannels('vantrel', o)],
  ['getChatMessages', (c, o) => c.getChatMessages('ch', 't0', o)],
  ['getChatMembers', (c, o) => c.getChatMembers('vantrel', o)],
  ['getFriends', (c, o) => c.getFriends(o)],
  ['getFriends, its body read elsewhere', (c, o) => c.getFriends({ ...o, readBody: readFriendsBody })],
  ['getDMConversations', (c, o) => c.getDMConversations(o)],
  ['getDMMessages', (c, o) => c.getDMMessages('c1', 't0', 50, o)],
  ['getActiveMatchBeacons', (c, o) => c.getActiveMatchBeacons(o)],
  ['getPolls', (c, o) => c.getPolls('vantrel', o)],
  ['sendHeartbeat', (c, o) => c.sendHeartbeat(null, o)],
  ['voiceHeartbeat', (c, o) => c.voiceHeartbeat('ch', { isMuted: false, isDeafened: false, isSpeaking: false }, o)],
  ['getVoiceSignals', (c, o) => c.getVoiceSignals('ch', o)],
];

// fault → what the strict read rejects with
const FAULTS: [string, Reply, Record<string, unknown>][] = [
  ['no connection', { throws: new TypeError('Failed to fetch') }, { kind: 'unreachable', causeText: 'the web service cannot be reached' }],
  ['a gateway error page', { status: 502, body: '<html>bad gateway</html>' }, { kind: 'unreachable', causeText: 'the web service failed to handle the request (HTTP 502)' }],
  ['a refusal with its words', { status: 403, body: { error: 'Not a member of this title' } }, { kind: 'refused', causeText: 'Not a member of this title' }],
  ['a refusal without words', { status: 404, body: '' }, { kind: 'refused', causeText: 'the web service refused the request (HTTP 404)' }],
  ['a success that is not JSON', { status: 200, body: '<html>portal</html>' }, { name: 'ReplyShapeError' }],
];

const CASES = READS.flatMap(([name, read]) => FAULTS.filter(([fault]) => name !== 'sendHeartbeat' || fault !== 'a success that is not JSON').map(([fault, reply, expected]) => [name, fault, read, reply, expected] as const));

describe('a strict read', () => {
  it.each(CASES)('%s with %s rejects with its cause', async (_name, _fault, read, reply, expected) => {
    const h = harness();
    await h.signIn();
    h.reply(() => reply);
    await expect(read(h.client, { strict: true })).rejects.toMatchObject(expected);
  });

  it.each(READS)('%s is cancelled by its signal', async (_name, read) => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ hangs: true }));
    const controller = new AbortController();
    const pending = read(h.client, { strict: true, signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toMatchObject({ kind: 'cancelled' });
  });

  it.each(READS)('%s asked quietly still answers a failure without rejecting', async (_name, read) => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ status: 500, body: {} }));
    await expect(read(h.client, {})).resolves.not.toBeInstanceOf(Error);
  });
});

// The lists the views load first: a reply that cannot be read fails, never passes for an empty
// world (an empty channel, nobody online).
const LIST_READS = READS.filter(([name]) => name !== 'sendHeartbeat' && name !== 'voiceHeartbeat');
// An entry of the list every reply below holds, its every field null.
const NULL_ENTRY = { id: null, userId: null, conversationId: null, content: null, createdAt: null, name: null };
const UNREADABLE: [string, unknown][] = [
  ['null', null],
  ['a list', [{ id: 'm1' }]],
  ['text', 'messages'],
  ['its list as text', { channels: 'x', messages: 'x', members: 'x', conversations: 'x', beacons: 'x', polls: 'x', signals: 'x' }],
  ['every field of every entry null', Object.fromEntries(['channels', 'messages', 'members', 'conversations', 'beacons', 'polls', 'signals', 'friends'].map((key) => [key, [NULL_ENTRY, NULL_ENTRY]]))],
];

describe('a first load whose reply cannot be read', () => {
  it.each(LIST_READS.flatMap(([name, read]) => UNREADABLE.filter(([body]) => !name.startsWith('getFriends') || body !== 'its list as text').map(([body, reply]) => [name, body, read, reply] as const)))(
    '%s with %s rejects as unreadable',
    async (_name, _body, read, body) => {
      const h = harness();
      await h.signIn();
      h.reply(() => ({ body: JSON.stringify(body) }));
      await expect(read(h.client, { strict: true })).rejects.toMatchObject({ name: 'ReplyShapeError', message: expect.stringMatching(/^The web API's reply holds no readable /) });
    },
  );

  // Unreadable entries beside a readable one are dropped; the list still says what it holds.
  it('a list with one readable entry among unreadable ones gives that entry', async () => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ body: { messages: [NULL_ENTRY, { id: 'd1', conversationId: 'c1', senderId: 'u2', content: 'hi', createdAt: 't1' }, NULL_ENTRY] } }));
    await expect(h.client.getDMMessages('c1', 't0', 50, { strict: true })).resolves.toMatchObject([{ id: 'd1' }]);
  });

  it.each(LIST_READS.filter(([name]) => !name.startsWith('getFriends')))('%s with an object without its list is empty', async (_name, read) => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ body: {} }));
    await expect(read(h.client, { strict: true })).resolves.toEqual([]);
  });
});
