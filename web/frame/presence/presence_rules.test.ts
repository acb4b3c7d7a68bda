import { describe, expect, it } from 'vitest';
import type { Activity, DMConversation, MatchBeacon } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { beaconNotification, beaconToAnnounce, rewardFromClaim } from './beacon_rules';
import { activityAfterExit, activityAfterSessionCleared, activityForSession } from './game_event_rules';
import { checkUnread } from './unread_rules';

const playing: Activity = { type: 'playing', text: 'Playing Vantrel', appId: 'vantrel', sessionId: 's1', joinable: true };
const apps = [{ id: 'vantrel', name: 'Vantrel' }] as CatalogApp[];

describe('game events and the activity', () => {
  it.each([
    ['the same title clears it', { appId: 'vantrel', pid: 1 }, null],
    ['no app id clears it', { appId: null, pid: 1 }, null],
    ['another title leaves it', { appId: 'sodrick', pid: 1 }, undefined],
  ])('an exit of %s', (_name, payload, expected) => expect(activityAfterExit(playing, payload)).toBe(expected));

  it.each([
    ['without maxPlayers', { appId: 'vantrel', sessionId: 's2' }, 'Playing Vantrel'],
    ['with 8 players and no count', { appId: 'vantrel', maxPlayers: 8 }, 'Playing Vantrel (1/8)'],
    ['with 3 of 8', { appId: 'vantrel', maxPlayers: 8, currentPlayers: 3 }, 'Playing Vantrel (3/8)'],
    ['with maxPlayers 0', { appId: 'vantrel', maxPlayers: 0, currentPlayers: 3 }, 'Playing Vantrel'],
    ['of a title not in the list', { appId: 'ghost' }, 'Playing ghost'],
    ['without any app id', {}, 'Playing Game'],
  ])('a session update %s reads "%s"', (_name, session, text) => expect(activityForSession(apps, null, session).text).toBe(text));

  it('a session update keeps the previous title and is joinable unless the game says no', () => {
    expect(activityForSession(apps, playing, { sessionId: 'x' })).toMatchObject({ appId: 'vantrel', sessionId: 'x', joinable: true, type: 'playing' });
    expect(activityForSession(apps, null, { appId: 'vantrel', isJoinable: false }).joinable).toBe(false);
  });

  it('a cleared session drops the session and joinability only', () => {
    expect(activityAfterSessionCleared(apps, playing)).toEqual({ type: 'playing', text: 'Playing Vantrel', appId: 'vantrel' });
    expect(activityAfterSessionCleared(apps, null)).toBeNull();
  });

  it.each([
    ['a counted session loses its count', { ...playing, text: 'Playing Vantrel (2/4)', currentPlayers: 2, maxPlayers: 4 }, 'Playing Vantrel'],
    ['a title not in the list keeps its id as the name', { type: 'playing', text: 'Playing ghost (1/8)', appId: 'ghost', maxPlayers: 8 }, 'Playing ghost'],
    ['a game without a title id', { type: 'playing', text: 'Playing Game (3/4)', currentPlayers: 3, maxPlayers: 4 }, 'Playing Game'],
    ['a text of its own stays when no count was shown', { type: 'playing', text: 'Playing Vantrel in the arena', appId: 'vantrel', sessionId: 's' }, 'Playing Vantrel in the arena'],
    ['developing keeps its text', { type: 'developing', text: 'Developing Vantrel', appId: 'vantrel', maxPlayers: 4 }, 'Developing Vantrel'],
  ] as [string, Activity, string][])('a cleared session: %s', (_name, current, text) => {
    const next = activityAfterSessionCleared(apps, current);
    expect(next?.text).toBe(text);
    expect(next).not.toHaveProperty('sessionId');
    expect(next).not.toHaveProperty('joinable');
    expect(next).not.toHaveProperty('currentPlayers');
    expect(next).not.toHaveProperty('maxPlayers');
  });
});

describe('match beacons', () => {
  const beacon = (id: string, fields: Partial<MatchBeacon> = {}) =>
    ({ id, appId: 'vantrel', appName: 'Vantrel', hostDisplayName: 'Ada', bountyBucks: 50, isHost: false, hasClaimed: false, ...fields }) as MatchBeacon;
  it.each([
    ['a fresh beacon', [beacon('b1')], [], 'b1'],
    ['an announced beacon', [beacon('b1')], ['b1'], null],
    ['an own beacon is skipped', [beacon('b1', { isHost: true }), beacon('b2')], [], 'b2'],
    ['a claimed beacon is skipped', [beacon('b1', { hasClaimed: true })], [], null],
    ['only the first remaining one counts', [beacon('b1'), beacon('b2')], ['b1'], null],
    ['nothing', [], [], null],
  ])('%s', (_name, beacons, announced, expected) => expect(beaconToAnnounce(beacons, new Set(announced))?.id ?? null).toBe(expected));

  it('words the notification and the reward', () => {
    expect(beaconNotification(beacon('b1', { appName: '' }))).toEqual({
      title: '🎮 Match Available: vantrel',
      body: 'Ada is looking for players! Join now to earn 50 Tovren Bucks!',
    });
    expect(rewardFromClaim({ bucksAwarded: 50 }, 'Vantrel')).toEqual({ bucks: 50, gameName: 'Vantrel' });
    expect(rewardFromClaim({ bucksAwarded: 5, appName: 'Sodrick' }, 'Vantrel').gameName).toBe('Sodrick');
    expect(rewardFromClaim({ bucksAwarded: 5 }).gameName).toBe('Match');
  });
});

describe('unread direct messages', () => {
  const message = (content: string, senderName = 'Ada') => ({ id: 'm', conversationId: 'c', senderId: 'x', senderName, content, createdAt: '' });
  const direct = (id: string, unread: number, content = 'hi', recipient: DMConversation['recipient'] = { id: 'u-ada', displayName: 'Ada' }): DMConversation => ({
    id,
    participants: [],
    unreadCount: unread,
    recipient,
    lastMessage: message(content),
  });
  const away = { isDMsActive: false, targetRecipientId: null, hasFocus: true };

  it.each([
    ['a new message', [direct('c1', 2)], {}, away, [{ title: 'Message from Ada', body: 'hi' }]],
    ['no growth', [direct('c1', 2)], { c1: 2 }, away, []],
    ['an invite', [direct('c1', 1, 'TOVREN_INVITE:{"appId":"vantrel"}')], {}, away, [{ title: 'Message from Ada', body: '🎮 Sent a game invite' }]],
    ['an empty message', [direct('c1', 1, '')], {}, away, [{ title: 'Message from Ada', body: 'Sent you a message' }]],
    ['a nameless recipient', [direct('c1', 1, 'yo', { id: 'u2', displayName: '', email: 'b@x.test' })], {}, away, [{ title: 'Message from b@x.test', body: 'yo' }]],
    ['no recipient at all', [direct('c1', 1, 'yo', null)], {}, away, [{ title: 'Message from Direct Message', body: 'yo' }]],
    [
      'a group',
      [{ id: 'g', isGroup: true, title: '', unreadCount: 1, lastMessage: message('go', 'Bo') }],
      {},
      away,
      [{ title: 'Bo in Group Chat', body: 'go' }],
    ],
    ['the open conversation with focus', [direct('c1', 1)], {}, { isDMsActive: true, targetRecipientId: 'u-ada', hasFocus: true }, []],
    ['the open conversation without focus', [direct('c1', 1)], {}, { isDMsActive: true, targetRecipientId: 'u-ada', hasFocus: false }, [{ title: 'Message from Ada', body: 'hi' }]],
  ])('%s', (_name, conversations, seen, viewState, expected) => {
    expect(checkUnread(conversations as DMConversation[], seen, viewState).notifications).toEqual(expected);
  });

  it('counts every unread message and remembers what it saw', () => {
    const result = checkUnread([direct('c1', 2), { id: 'c2', participants: [] }, direct('c3', 0)], { c1: 5 }, away);
    expect(result.total).toBe(2);
    expect(result.lastSeen).toEqual({ c1: 2, c2: 0, c3: 0 });
    expect(result.notifications).toEqual([]);
  });
});
