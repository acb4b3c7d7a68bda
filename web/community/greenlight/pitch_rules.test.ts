import { describe, expect, it } from 'vitest';
import type { CurrentUser, GreenlightPitch, PitchVoteChoice, PitchVoteResult } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { MemoryStorage } from '../../frame/testing/api_fakes';
import { DEMO_PITCHES } from './demo_pitches';
import { loadLocalPitchVotes, saveLocalPitchVote, type LocalPitchVotes } from './local_votes';
import {
  appendChip,
  awardedXq,
  completeDemoPitches,
  completeServerPitches,
  currentPitch,
  goalPercent,
  indexAfterVote,
  isPitchManager,
  pitchPictures,
  rewardToastLine,
  skipIndex,
  votedPitch,
  votingQueue,
} from './pitch_rules';

const pitch = (id: string, fields: Partial<GreenlightPitch> = {}): GreenlightPitch => ({ id, appId: 'vantrel', title: `Pitch ${id}`, status: 'active', voteCount: 4, ...fields });
const app = (id: string, fields: Partial<CatalogApp> = {}) => ({ id, name: id.toUpperCase(), iconUrl: `/i/${id}.jpg`, bannerUrl: `/b/${id}.jpg`, tags: ['Racing'], ...fields }) as CatalogApp;
const user = (fields: Partial<CurrentUser> = {}) => ({ id: 'u1', email: 'u@x', displayName: 'U', globalRole: 'user', projectAccess: {}, tovrenBucks: 20, ...fields }) as CurrentUser;

describe('completing pitches', () => {
  it('fills a web API pitch from the catalogue only where it has nothing of its own', () => {
    const [own, bare, orphan] = completeServerPitches(
      [
        pitch('a', { appName: 'Own', appIconUrl: '/own.jpg', appBannerUrl: '/own-b.jpg', appTags: ['Own'] }),
        pitch('b', { appTags: [] }),
        pitch('c', { appId: 'gone' }),
      ],
      [app('vantrel')],
      {},
    );
    expect(own).toMatchObject({ appName: 'Own', appIconUrl: '/own.jpg', appBannerUrl: '/own-b.jpg', appTags: ['Own'], hasVoted: false });
    expect(bare).toMatchObject({ appName: 'VANTREL', appIconUrl: '/i/vantrel.jpg', appBannerUrl: '/b/vantrel.jpg', appTags: ['Racing'] });
    expect(orphan).toMatchObject({ appName: 'Untitled Game', appTags: [] });
    expect(orphan.appIconUrl).toBeUndefined();
  });

  it.each<[string, LocalPitchVotes, Partial<GreenlightPitch>, Partial<GreenlightPitch>]>([
    ['a local vote', { a: { choice: 'might_play', feedback: 'Nice' } }, {}, { hasVoted: true, userVoteChoice: 'might_play', userVoteFeedback: 'Nice' }],
    ['a legacy "voted" entry', { a: 'voted' }, {}, { hasVoted: true, userVoteChoice: 'would_play', userVoteFeedback: undefined }],
    ['a legacy entry holding feedback', { a: 'Loved the art' }, {}, { hasVoted: true, userVoteChoice: 'would_play', userVoteFeedback: 'Loved the art' }],
    ['the web API’s own vote wins', { a: { choice: 'might_play', feedback: 'local' } }, { hasVoted: true, userVoteChoice: 'would_not_play', userVoteFeedback: 'server' }, { hasVoted: true, userVoteChoice: 'would_not_play', userVoteFeedback: 'server' }],
    ['no local vote', { other: 'voted' }, { hasVoted: false }, { hasVoted: false, userVoteChoice: undefined }],
    ['a kept choice this page does not know', JSON.parse('{"a":{"choice":"maybe","feedback":"Hm"}}'), {}, { hasVoted: true, userVoteChoice: 'would_play', userVoteFeedback: 'Hm' }],
  ])('applies %s to a web API pitch', (_name, local, fields, expected) => {
    expect(completeServerPitches([pitch('a', fields)], [], local)[0]).toMatchObject(expected);
  });

  it('lets the catalogue win over the demo pitch and applies only local votes', () => {
    const [ombertide, vantrel] = completeDemoPitches(DEMO_PITCHES, [app('vantrel', { name: 'Vantrel Live', tags: [] })], { demo_pitch_vantrel_v2: { choice: 'would_play', feedback: '' } });
    expect(ombertide).toMatchObject({ appName: 'Ombertide', appIconUrl: '/images/ombertide-icon.jpg', hasVoted: false });
    expect(vantrel).toMatchObject({ appName: 'Vantrel Live', appIconUrl: '/i/vantrel.jpg', appBannerUrl: '/b/vantrel.jpg', appTags: ['Arcade', 'Multiplayer', 'Godot', 'Sports'], hasVoted: true });
  });

  it('offers three demo concepts with their images, plans and ages', () => {
    expect(DEMO_PITCHES.map((entry) => [entry.id, entry.appId, entry.versionNumber, entry.voteCount])).toEqual([
      ['demo_pitch_ombertide_v1', 'ombertide', 1, 31],
      ['demo_pitch_vantrel_v2', 'vantrel', 2, 44],
      ['demo_pitch_sodrick_v1', 'sodrick', 1, 19],
    ]);
    const sodrick = DEMO_PITCHES[2];
    expect(sodrick.mediaUrls).toEqual(['/images/sodrick-banner.jpg', '/images/sodrick-shot1.jpg', '/images/sodrick-shot2.jpg']);
    expect(sodrick.pitchText?.match(/^### /gm)).toHaveLength(3);
    const days = DEMO_PITCHES.map((entry) => Math.round((Date.parse(entry.updatedAt!) - Date.parse(entry.createdAt!)) / 86_400_000));
    expect(days).toEqual([2, 1, 3]);
  });
});

describe('the voting queue', () => {
  it('holds the active pitches not yet voted on, in list order', () => {
    const list = [pitch('a'), pitch('b', { status: 'draft' }), pitch('c', { hasVoted: true }), pitch('d', { status: 'archived' }), pitch('e')];
    expect(votingQueue(list).map((entry) => entry.id)).toEqual(['a', 'e']);
  });

  it.each([
    [0, 3, 'a'],
    [2, 3, 'c'],
    [5, 3, 'c'],
  ])('index %i of a queue of %i shows %s', (index, length, expected) => {
    expect(currentPitch([pitch('a'), pitch('b'), pitch('c')].slice(0, length), index)?.id).toBe(expected);
  });

  it('has no current pitch when empty', () => expect(currentPitch([], 0)).toBeUndefined());

  it.each([
    ['a vote on the first of three keeps the index', 0, 3, 0],
    ['a vote on the third of three returns to the first', 2, 3, 0],
    ['a vote on the second of three keeps the index', 1, 3, 1],
    ['a vote on the only pitch', 0, 1, 0],
  ])('%s', (_name, index, length, expected) => expect(indexAfterVote(index, length)).toBe(expected));

  it.each([
    [0, 3, 1],
    [2, 3, 0],
    [0, 1, 0],
  ])('skip from %i in a queue of %i goes to %i', (index, length, expected) => expect(skipIndex(index, length)).toBe(expected));

  it.each([
    [25, 50],
    [75, 100],
    [0, 0],
    [undefined, 0],
  ])('a vote count of %s is %i%% of the goal', (count, percent) => expect(goalPercent(count)).toBe(percent));
});

describe('casting a vote', () => {
  it.each<PitchVoteChoice>(['would_play', 'might_play', 'would_not_play'])('a vote the web API did not take is the user\'s vote but counts for nothing (%s)', (choice) => {
    const voted = votedPitch(pitch('a', { voteCount: 10 }), null, choice, 'Fun');
    expect(voted).toMatchObject({ hasVoted: true, userVoteChoice: choice, userVoteFeedback: 'Fun', voteCount: 10 });
  });

  it.each<[string, PitchVoteResult, PitchVoteChoice, number]>([
    ['the reply’s count', { voteCount: 40 }, 'might_play', 40],
    ['a reply count of 0 falls back to the old count plus the gain', { voteCount: 0 }, 'would_play', 5],
    ['a missing reply count, not would-play', {}, 'might_play', 4],
  ])('the shown count: %s', (_name, reply, choice, expected) => {
    expect(votedPitch(pitch('a'), reply, choice, 'x').voteCount).toBe(expected);
  });

  it('marks the pitch voted with the choice and the feedback, none when empty', () => {
    expect(votedPitch(pitch('a'), {}, 'might_play', 'Fun')).toMatchObject({ hasVoted: true, userVoteChoice: 'might_play', userVoteFeedback: 'Fun' });
    expect(votedPitch(pitch('a'), {}, 'might_play', '').userVoteFeedback).toBeUndefined();
  });

  it.each([
    [{ bucksAwarded: 25 }, 25],
    [{ bucksAwarded: 0 }, 10],
    [{}, 10],
  ])('awards %o as %i XQ', (reply, xq) => expect(awardedXq(reply)).toBe(xq));

  it.each([
    ['would_play', 'Voted: "I WOULD play this!" on "Tether League". Loading next...'],
    ['might_play', 'Voted: "I MIGHT play this" on "Tether League". Loading next...'],
    ['would_not_play', 'Voted: "I would NOT play this" on "Tether League". Loading next...'],
  ])('toast for %s', (choice, line) => expect(rewardToastLine(choice, 'Tether League')).toBe(line));
});

describe('feedback chips', () => {
  it.each([
    ['an empty box takes the chip without its emoji', '', '🔥 Brilliant concept', 'Brilliant concept'],
    ['a blank box counts as empty', '   ', '⚖️ Watch out for balance', 'Watch out for balance'],
    ['other text gets the chip appended', ' Loved it  ', '🎮 Core gameplay looks crisp', 'Loved it • Core gameplay looks crisp'],
    ['the same chip again changes nothing', 'Loved it • Brilliant concept ', '🔥 Brilliant concept', 'Loved it • Brilliant concept '],
    ['a chip with a slash keeps it', 'A', '👥 Needs co-op / multiplayer', 'A • Needs co-op / multiplayer'],
  ])('%s', (_name, feedback, chip, expected) => expect(appendChip(feedback, chip)).toBe(expected));
});

describe('pictures and managers', () => {
  it.each([
    ['media first', pitch('a', { mediaUrls: ['/1.jpg', '/2.jpg'], appBannerUrl: '/b.jpg' }), ['/1.jpg', '/2.jpg']],
    ['the banner alone without media', pitch('a', { appBannerUrl: '/b.jpg' }), ['/b.jpg']],
    ['nothing at all', pitch('a', { mediaUrls: [] }), []],
  ])('%s', (_name, entry, pictures) => expect(pitchPictures(entry)).toEqual(pictures));

  it.each([
    ['signed out', null, [], false],
    ['an administrator', user({ globalRole: 'admin' }), [], true],
    ['an owner', user(), [app('x', { isOwner: true })], true],
    ['the owner by id', user(), [app('x', { ownerId: 'u1' })], true],
    ['a player', user(), [app('x', { ownerId: 'someone' })], false],
  ])('%s manages pitches: %s', (_name, who, apps, expected) => expect(isPitchManager(who, apps)).toBe(expected));
});

describe('local votes', () => {
  it('keeps votes per user and under the bare key when signed out', () => {
    const storage = new MemoryStorage();
    saveLocalPitchVote('p1', 'Fun', 'might_play', 'u1', storage);
    saveLocalPitchVote('p2', '', 'would_play', 'u1', storage);
    saveLocalPitchVote('p3', '', 'would_not_play', undefined, storage);
    expect(JSON.parse(storage.getItem('tovren_launcher_local_pitch_votes_u1')!)).toEqual({ p1: { choice: 'might_play', feedback: 'Fun' }, p2: { choice: 'would_play', feedback: '' } });
    expect(loadLocalPitchVotes('u2', storage)).toEqual({});
    expect(loadLocalPitchVotes(null, storage)).toEqual({ p3: { choice: 'would_not_play', feedback: '' } });
  });

  it.each([
    ['unreadable JSON', '{oops'],
    ['a list', '["p1"]'],
    ['a number', '7'],
    ['null', 'null'],
  ])('reads %s as no votes', (_name, stored) => {
    const storage = new MemoryStorage();
    storage.setItem('tovren_launcher_local_pitch_votes_u1', stored);
    expect(loadLocalPitchVotes('u1', storage)).toEqual({});
  });

  it('ignores a failed write', () => {
    const storage = new MemoryStorage();
    storage.failWrites = true;
    expect(() => saveLocalPitchVote('p1', '', 'would_play', 'u1', storage)).not.toThrow();
  });
});
