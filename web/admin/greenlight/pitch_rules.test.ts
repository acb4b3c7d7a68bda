import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { GreenlightPitch } from '../../frame/api/types';
import type { PitchVersionEntry } from '../../frame/api/admin';
import { EMPTY_PITCH_FORM, activeVersion, digestInput, iterationNotes, nextVersionNumber, prefillForm, totalVotes, versionBody, voteShare } from './pitch_rules';

const pitch = (versionNumber: number, status = 'draft', fields: Partial<GreenlightPitch> = {}) => ({ id: `p${versionNumber}`, appId: 'a', title: `T${versionNumber}`, versionNumber, status, ...fields }) as GreenlightPitch;
const entry = (p: GreenlightPitch, totalVotes?: number, recent?: string[]): PitchVersionEntry => ({
  pitch: p,
  ...(totalVotes === undefined ? {} : { totalVotes }),
  ...(recent ? { recentVotes: recent.map((id) => ({ id, choice: 'would_play' })) } : {}),
});

describe('versions and votes', () => {
  it.each([
    [[], 1],
    [[1, 2, 4], 5],
    [[4, 1], 5],
  ])('next version after %j is %d', (numbers, expected) => expect(nextVersionNumber(numbers.map((n) => entry(pitch(n))))).toBe(expected));

  it.each([
    [1, 3, 33],
    [2, 3, 67],
    [1, 8, 13],
    [1, 200, 1],
    [0, 0, 0],
    [undefined, 0, 0],
    [undefined, 4, 0],
  ])('%s of %d votes is a %d%% share', (votes, total, expected) => expect(voteShare(votes, total)).toBe(expected));

  it('the first active version is the live one; absent counts add nothing', () => {
    const list = [entry(pitch(1), 2), entry(pitch(2, 'active'), undefined), entry(pitch(3, 'active'), 5)];
    expect(activeVersion(list)?.pitch.id).toBe('p2');
    expect(totalVotes(list)).toBe(7);
  });
});

describe('create form', () => {
  const app = { id: 'a', name: 'Rope Rally', tagline: 'Swing.', description: 'A racer.', bannerUrl: 'https://cdn.test/b.jpg' } as CatalogApp;

  it('starts from the title without a live version', () => {
    expect(prefillForm(app, null, 1)).toEqual({ title: 'Rope Rally - Initial Playtest Concept', summary: 'Swing.', pitchText: 'A racer.', trailerUrl: '', mediaText: 'https://cdn.test/b.jpg', status: 'active' });
    expect(prefillForm(null, null, 1).title).toBe('Game - Initial Playtest Concept');
  });

  it('starts from the live version with one', () => {
    const live = pitch(2, 'active', { summary: 'S', pitchText: 'P', mediaUrls: ['https://x/1.jpg', 'https://x/2.jpg'] });
    expect(prefillForm(app, live, 3)).toEqual({ title: 'Rope Rally - v3 Iteration', summary: 'S', pitchText: 'P', trailerUrl: '', mediaText: 'https://x/1.jpg\nhttps://x/2.jpg', status: 'active' });
  });

  it.each([
    ['blank media lines and an empty trailer are left out', { mediaText: '\n  \n', trailerUrl: '  ' }, { title: 'A', summary: 'B', pitchText: 'C', status: 'active' }],
    ['lines are trimmed and empty ones dropped', { mediaText: ' https://x/1.jpg \r\n\nhttps://x/2.jpg', trailerUrl: ' https://v.test/t ' }, { title: 'A', summary: 'B', pitchText: 'C', status: 'active', trailerUrl: 'https://v.test/t', mediaUrls: ['https://x/1.jpg', 'https://x/2.jpg'] }],
  ])('%s', (_name, fields, expected) => expect(versionBody({ ...EMPTY_PITCH_FORM, title: ' A ', summary: 'B ', pitchText: ' C', ...fields })).toEqual(expected));

  it('the AI draft names the live version it iterates on', () => {
    expect(iterationNotes(pitch(4, 'active', { title: 'Squad Co-op' }))).toBe('Iterating on version v4: Squad Co-op');
    expect(iterationNotes(null)).toBeUndefined();
  });
});

describe('digestInput', () => {
  const list = [entry(pitch(1), 1, ['a']), entry(pitch(2, 'active'), 2, ['b', 'c']), entry(pitch(3))];
  it('passes every version\'s votes in list order, labelled with the live version, when none is chosen', () => {
    expect(digestInput(list, null)).toEqual({ pitchTitle: 'v2: T2', votes: [{ id: 'a', choice: 'would_play' }, { id: 'b', choice: 'would_play' }, { id: 'c', choice: 'would_play' }] });
  });
  it('passes the chosen version\'s votes alone', () => expect(digestInput(list, list[0].pitch)).toEqual({ pitchTitle: 'v1: T1', votes: [{ id: 'a', choice: 'would_play' }] }));
  it('gives no label without a chosen or live version', () => expect(digestInput([list[0]], null)).toEqual({ votes: [{ id: 'a', choice: 'would_play' }] }));
});
