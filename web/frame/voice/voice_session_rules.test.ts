import { describe, expect, it } from 'vitest';
import { readList, readReply } from '../api/read_reply';
import { VoiceJoinRecord, VoiceParticipantRecord, VoiceSessionRecord } from '../api/records_social';
import { isInitiator, logSafeMessage, readSignalPayload, signalTypeOf } from './voice_session_rules';

describe('who offers', () => {
  it.each([
    ['u1', 'u2', true],
    ['u2', 'u1', false],
    // Text, not numbers: "10" sorts before "9", and "a1..." before "a9" whatever follows.
    ['10', '9', true],
    ['a1zzzzzz', 'a9', true],
    ['a9', 'a1zzzzzz', false],
    // By UTF-16 code units: upper case before lower case, a prefix before its extensions.
    ['Zed', 'abe', true],
    ['ab', 'abc', true],
  ])('%s offering to %s: %s', (own, peer, expected) => {
    expect(isInitiator(own, peer)).toBe(expected);
    expect(isInitiator(peer, own)).toBe(!expected);
  });
});

describe('reading the web API', () => {
  it.each([
    ['sfu', 'sfu'],
    ['p2p', 'p2p'],
    [undefined, 'p2p'],
    ['mesh', 'p2p'],
  ])('session mode %s reads as %s', (mode, expected) => {
    expect(readReply(VoiceSessionRecord, { mode, sessionId: 's' }, 'voice session').mode).toBe(expected);
  });

  it.each([
    [{ signalType: 'offer' }, 'offer'],
    [{ type: 'answer' }, 'answer'],
    [{ signalType: 'join', type: 'offer' }, 'join'],
    [{}, ''],
  ])('the type of %j is %j', (signal, expected) => {
    expect(signalTypeOf(signal)).toBe(expected);
  });

  it('reads a payload from JSON text or as the object itself, and refuses text that is no JSON', () => {
    expect(readSignalPayload('{"type":"offer"}')).toEqual({ type: 'offer' });
    expect(readSignalPayload({ type: 'answer' })).toEqual({ type: 'answer' });
    expect(() => readSignalPayload('{')).toThrow();
  });

  it('keeps the entries of a room that name a user', () => {
    const room = (participants: unknown) => readReply(VoiceJoinRecord, { participants }, 'voice channel').participants;
    expect(room([{ userId: 'a', displayName: 'A' }, { displayName: 'nobody' }, null, 'b', { userId: '' }])).toEqual([{ userId: 'a', displayName: 'A' }]);
    expect(room(undefined)).toEqual([]);
    expect(room({ userId: 'a' })).toEqual([]);
    expect(readList(VoiceParticipantRecord, { participants: [{ displayName: 'nobody' }, { userId: 'b', displayName: 'B' }] }, 'participants')).toEqual([{ userId: 'b', displayName: 'B' }]);
  });
});

describe('messages fit for the voice log', () => {
  it.each([
    ['Failed to fetch', 'Failed to fetch'],
    ['Failed to parse SessionDescription. c=IN IP4 192.168.1.23 Expect line: v=', 'Failed to parse SessionDescription. c=IN IP4 <address> Expect line: v='],
    ['first line\na=candidate:1 1 udp 2122260223 10.0.0.2 50000 typ host', 'first line'],
    ['Error processing ICE candidate fe80::1c2a:3bff:fe4d:5e6f', 'Error processing ICE candidate <address>'],
    ['loopback ::1 and 127.0.0.1:3478', 'loopback <address> and <address>'],
    ['host 4d3c2b1a-0000-4000-8000-0123456789ab.local', 'host <address>'],
    ['std::string stays', 'std::string stays'],
  ])('%j is logged as %j', (message, expected) => {
    expect(logSafeMessage(message)).toBe(expected);
  });
});
