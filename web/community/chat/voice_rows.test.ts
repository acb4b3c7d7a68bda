import { describe, expect, it } from 'vitest';
import type { ChatChannel } from '../../frame/api/types';
import { readReply } from '../../frame/api/read_reply';
import { ChatChannelRecord } from '../../frame/api/records_social';
import { ownEntryLabel, participantFlags, roomParticipants, voiceBadge } from './voice_rows';

// A channel as the web API sends it, read by its decoder as the channel list is.
const channel = (id: string, activeParticipants?: unknown): ChatChannel => readReply(ChatChannelRecord, { id, appId: 'a', name: id, channelType: 'voice', createdAt: '', activeParticipants }, 'channel');
const ann = { userId: 'ann', displayName: 'Ann', isMuted: true };
const bob = { userId: 'bob', displayName: 'Bob' };

describe('a voice channel row', () => {
  it.each<[string, ChatChannel, string | null, string[]]>([
    ['the room one is in shows the engine\'s list', channel('v1', [bob]), 'v1', ['ann']],
    ['another room shows the web API\'s list', channel('v2', [bob]), 'v1', ['bob']],
    ['a room without a list is empty', channel('v2'), null, []],
    ['a list of another kind is empty', channel('v2', 'everyone'), null, []],
    ['malformed entries are skipped', channel('v2', [bob, null, { displayName: 'no id' }]), null, ['bob']],
  ])('%s', (_name, room, connected, ids) => {
    expect(roomParticipants(room, { connectedChannelId: connected, participants: [ann] }).map((p) => p.userId)).toEqual(ids);
  });

  it.each<[boolean, boolean, number, string | null]>([
    [true, true, 3, 'Connected'],
    [true, false, 3, 'Listen Only'],
    [false, true, 2, '2'],
    [false, false, 0, null],
  ])('connected %s, microphone %s, %i inside: badge %s', (connected, microphone, count, badge) => {
    expect(voiceBadge(connected, microphone, count)).toBe(badge);
  });

  it('names one\'s own entry and takes its flags from the engine', () => {
    expect(ownEntryLabel(true)).toBe('(you)');
    expect(ownEntryLabel(false)).toBe('(you - Listen Only)');
    const engine = { isSpeaking: true, isMuted: false, isDeafened: true };
    expect(participantFlags(ann, true, engine)).toEqual(engine);
    expect(participantFlags(ann, false, engine)).toEqual({ isSpeaking: false, isMuted: true, isDeafened: false });
  });
});
