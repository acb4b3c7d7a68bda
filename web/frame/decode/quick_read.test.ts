// The quick reading of a record must be the full decoder's reading, field for field and in the
// same order, for any value: well-formed records, records with fields removed, nulled or of
// another type, and whole values of the wrong kind. A value it cannot take must be left to the
// full decoder rather than read differently.
import fc from 'fast-check';
import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { spoilt } from '../testing/record_shapes';
import { ChatMessageRecord, DMConversationRecord, DMMessageRecord, FriendsReplyRecord } from '../api/records_social';
import { DeveloperTaskRecord, FeedbackItemRecord, GreenlightPitchRecord } from '../api/records_community';
import { CatalogAppRecord } from '../catalog/catalog_records';
import { decodeOr, readEntries, readFreshEntries, readQuickly, type Decoder } from './fields';

const ACTIVITY = { type: 'playing', text: 'Playing Vantrel (1/4)', appId: 'vantrel', sessionId: 's1', joinable: true, currentPlayers: 1, maxPlayers: 4 };
const FRIEND = { id: 'u2', displayName: 'Ann', email: 'ann@t.test', avatarUrl: '/a.png', isOnline: true, activity: ACTIVITY, lastSeenAt: '2026-10-01T09:00:00Z', extra: { kept: 1 } };
const MESSAGE = { id: 'm1', channelId: 'c1', appId: 'vantrel', userId: 'u2', userName: 'Ann', userRole: 'admin', userAvatarUrl: '/a.png', content: 'hi', createdAt: '2026-10-01T09:00:00Z' };
const DM = { id: 7, conversationId: 'cv1', senderId: 'u2', senderName: 'Ann', content: 'hi', createdAt: '2026-10-01T09:00:00Z' };

const CASES: { name: string; decoder: Decoder<unknown>; wellFormed: unknown }[] = [
  { name: 'a chat message', decoder: ChatMessageRecord, wellFormed: MESSAGE },
  { name: 'a direct message', decoder: DMMessageRecord, wellFormed: DM },
  {
    name: 'the friends reply',
    decoder: FriendsReplyRecord,
    wellFormed: { friends: [{ friendshipId: 'f1', user: FRIEND }, { friendshipId: 'f2', user: { id: 'u3', displayName: 'Bo', activity: null } }], incoming: [], outgoing: [{ friendshipId: 'f3', user: { id: 'u4', displayName: 'Cy' } }] },
  },
  {
    name: 'a conversation',
    decoder: DMConversationRecord,
    wellFormed: { id: 'cv1', isGroup: true, title: null, participants: [{ id: 'u2', displayName: 'Ann', isOnline: false }], recipient: FRIEND, lastMessage: DM, unreadCount: 2, updatedAt: '2026-10-01T09:00:00Z' },
  },
  {
    name: 'a task',
    decoder: DeveloperTaskRecord,
    wellFormed: { id: 't1', appId: 'vantrel', taskNumber: 1, taskKey: 'VANT-1', title: 'Fix', description: 'd', status: 'review', priority: 'high', category: 'bug', assignedToUserId: null, orderIndex: 1, branchOrTag: null },
  },
  {
    name: 'a catalogue title',
    decoder: CatalogAppRecord,
    wellFormed: {
      id: 'vantrel',
      name: 'Vantrel',
      tagline: 'Arcade',
      iconUrl: '/i.png',
      tags: ['Arcade', 'Godot'],
      developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.6.2', customArgs: ['-log'] },
      packagedConfig: { enabled: true, executableRelativePath: 'V/V', channels: { playtest: { version: '0.0.62', buildNumber: 62, downloadUrl: 'https://d.test/v.zip', sizeBytes: 75 } } },
      keybindings: [{ action: 'Jump', key: 'Space' }],
      proofOfPlay: { verifiedSessions: 4, needsTesters: true, tier: 'crucible' },
    },
  },
  { name: 'a feedback', decoder: FeedbackItemRecord, wellFormed: { id: 'f1', appId: null, category: 'bug', title: 'Crash', content: 'It crashed', status: 'open', metadata: { fps: 30 } } },
  { name: 'a pitch', decoder: GreenlightPitchRecord, wellFormed: { id: 'p1', appId: 'a', title: 'T', appTags: ['Arcade'], status: 'active', userVoteChoice: 'might_play' } },
];

// The keys of every object in a value, in order, so that equal values read in another order differ.
function keyOrder(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(keyOrder);
  if (typeof value === 'object' && value !== null) return Object.entries(value).map(([key, entry]) => [key, keyOrder(entry)]);
  return value;
}

describe('the quick reading of a record', () => {
  it.each(CASES)('reads $name as it is sent without the full decoder', ({ decoder, wellFormed }) => {
    const quick = readQuickly(decoder, wellFormed);
    expect(quick).toBeDefined();
    const full = v.safeParse(decoder, wellFormed);
    expect(full.success).toBe(true);
    expect(keyOrder(quick!.value)).toStrictEqual(keyOrder(full.output));
  });

  it.each(CASES)('gives the full reading of $name, or leaves it to the full decoder, however it is spoilt', ({ decoder, wellFormed }) => {
    fc.assert(
      fc.property(spoilt(wellFormed), (value) => {
        const full = v.safeParse(decoder, value);
        const quick = readQuickly(decoder, value);
        if (quick) {
          expect(full.success).toBe(true);
          expect(quick.value).toStrictEqual(full.output);
          expect(keyOrder(quick.value)).toStrictEqual(keyOrder(full.output));
        }
        expect(decodeOr(decoder, value, 'unreadable')).toStrictEqual(full.success ? full.output : 'unreadable');
        expect(readEntries(decoder, [value, wellFormed])).toStrictEqual([...(full.success ? [full.output] : []), v.parse(decoder, wellFormed)]);
        // A fresh list's entries taken as they are read as the full decoder reads them, and are
        // left as they came.
        const fresh = structuredClone([value, wellFormed]);
        expect(readFreshEntries(decoder, fresh)).toStrictEqual([...(full.success ? [full.output] : []), v.parse(decoder, wellFormed)]);
        expect(fresh).toStrictEqual(structuredClone([value, wellFormed]));
      }),
      { numRuns: 300 },
    );
  });

  it('keeps fields it does not describe but never an own __proto__ key', () => {
    const value = JSON.parse('{"id":"m1","__proto__":{"polluted":true},"later":1}') as unknown;
    const quick = readQuickly(ChatMessageRecord, value);
    expect(quick).toBeDefined();
    expect(keyOrder(quick!.value)).toStrictEqual(keyOrder(v.parse(ChatMessageRecord, value)));
    expect(Object.keys(quick!.value)).not.toContain('__proto__');
  });

  it.each([
    ['a chat message', ChatMessageRecord, MESSAGE],
    ['a catalogue title', CatalogAppRecord, CASES.find((entry) => entry.decoder === CatalogAppRecord)!.wellFormed],
  ] as const)('takes %s of a fresh list as it is, not a copy, when it holds every field', (_name, decoder, wellFormed) => {
    // What the decoder gives holds every field of its type, so is the shape taken as it is.
    const entry = structuredClone(v.parse(decoder as Decoder<unknown>, wellFormed));
    expect(readFreshEntries(decoder as Decoder<unknown>, [entry])[0]).toBe(entry);
  });

  it.each([
    ['a field to convert', { ...MESSAGE, id: 7 }],
    ['a field of another type', { ...MESSAGE, userName: 42 }],
    ['a missing field that takes its default', { id: 'm1' }],
    ['an own __proto__ key', JSON.parse('{"id":"m1","__proto__":{"polluted":true}}') as unknown],
    ['an own constructor key', { ...MESSAGE, constructor: 'x' }],
  ])('copies a fresh entry with %s', (_name, value) => {
    const [read] = readFreshEntries(ChatMessageRecord, [value]);
    expect(read).not.toBe(value);
    expect(read).toStrictEqual(v.parse(ChatMessageRecord, value));
  });
});
