import { describe, expect, it } from 'vitest';
import type { Poll } from '../../frame/api/types';
import { readList, readReply, ReplyShapeError } from '../../frame/api/read_reply';
import { PollRecord, PollVoteReplyRecord } from '../../frame/api/records_community';
import { applyLocalVote, applyVoteReply, canAddOption, canPublish, canRemoveOption, countText, optionStats, pollRequest, type PollDraft } from './poll_rules';

const poll = (fields: Partial<Poll> = {}): Poll => ({
  id: 'p1',
  appId: 'vantrel',
  question: 'Which map?',
  options: [
    { id: 'a', text: 'Docks' },
    { id: 'b', text: 'Cliffs' },
    { id: 'c', text: 'Caves' },
  ],
  votes: {},
  totalVotes: 0,
  userVotedOptionIds: [],
  allowMultiple: false,
  isClosed: false,
  creatorName: 'Dana',
  createdAt: '2026-03-03T12:00:00Z',
  ...fields,
});

describe('a vote before the web API answers', () => {
  // poll state, clicked option → counts, total, chosen
  it.each<[string, Partial<Poll>, string, Record<string, number>, number, string[]]>([
    ['a first vote', { votes: { a: 2 }, totalVotes: 2 }, 'b', { a: 2, b: 1 }, 3, ['b']],
    ['withdrawing the chosen option', { votes: { a: 2 }, totalVotes: 2, userVotedOptionIds: ['a'] }, 'a', { a: 1 }, 1, []],
    ['withdrawing never goes below 0', { votes: { a: 0 }, totalVotes: 0, userVotedOptionIds: ['a'] }, 'a', { a: 0 }, 0, []],
    ['withdrawing an option without a count', { votes: {}, totalVotes: 1, userVotedOptionIds: ['a'] }, 'a', { a: 0 }, 0, []],
    ['single choice moves the vote; the total stays', { votes: { a: 3, b: 1 }, totalVotes: 4, userVotedOptionIds: ['a'] }, 'b', { a: 2, b: 2 }, 4, ['b']],
    ['multi-select adds beside the others', { allowMultiple: true, votes: { a: 3 }, totalVotes: 3, userVotedOptionIds: ['a'] }, 'c', { a: 3, c: 1 }, 4, ['a', 'c']],
    ['multi-select withdraws one of several', { allowMultiple: true, votes: { a: 3, c: 1 }, totalVotes: 4, userVotedOptionIds: ['a', 'c'] }, 'a', { a: 2, c: 1 }, 3, ['c']],
  ])('%s', (_name, fields, optionId, votes, total, chosen) => {
    const before = poll(fields);
    const after = applyLocalVote(before, optionId);
    expect(after.votes).toEqual(votes);
    expect(after.totalVotes).toBe(total);
    expect(after.userVotedOptionIds).toEqual(chosen);
    expect(before.votes).toEqual(fields.votes);
  });

  // Each reply as the web API sends it, read by its decoder as the vote's reply is: the counts
  // replace the guess, and what the reply leaves out or holds unreadable keeps the guess.
  const guessed = poll({ votes: { a: 1 }, totalVotes: 1, userVotedOptionIds: ['a'] });
  it.each<[string, unknown, Partial<Poll>]>([
    ['a whole reply', { votes: { a: 5, b: 2 }, totalVotes: 7, userVotedOptionIds: ['a'] }, { votes: { a: 5, b: 2 }, totalVotes: 7, userVotedOptionIds: ['a'] }],
    ['a partial reply', { totalVotes: 9 }, { votes: { a: 1 }, totalVotes: 9, userVotedOptionIds: ['a'] }],
    ['unreadable fields', { votes: 'many', totalVotes: 'nine', userVotedOptionIds: 'a' }, { votes: { a: 1 }, totalVotes: 1, userVotedOptionIds: ['a'] }],
    ['a counts map with one unreadable count', { votes: { a: 5, b: 'x' }, totalVotes: 5 }, { votes: { a: 1 }, totalVotes: 5, userVotedOptionIds: ['a'] }],
    ['choices with one unreadable entry', { userVotedOptionIds: ['b', 3] }, { votes: { a: 1 }, totalVotes: 1, userVotedOptionIds: ['b'] }],
  ])('after the vote, %s', (_name, body, expected) => {
    expect(applyVoteReply(guessed, readReply(PollVoteReplyRecord, body, 'vote'))).toMatchObject(expected);
  });

  it('a vote reply that is no record fails the vote instead of reaching the poll', () => {
    for (const body of [null, [], 'ok']) expect(() => readReply(PollVoteReplyRecord, body, 'vote')).toThrow(ReplyShapeError);
  });
});

describe('what a card shows', () => {
  it.each<[Partial<Poll>, string, { count: number; percent: number }]>([
    [{ votes: { a: 1, b: 2 }, totalVotes: 3 }, 'a', { count: 1, percent: 33 }],
    [{ votes: { a: 1, b: 2 }, totalVotes: 3 }, 'b', { count: 2, percent: 67 }],
    [{ votes: { a: 1, b: 2 }, totalVotes: 3 }, 'c', { count: 0, percent: 0 }],
    [{ votes: {}, totalVotes: 0 }, 'a', { count: 0, percent: 0 }],
  ])('%o, option %s', (fields, optionId, expected) => {
    expect(optionStats(poll(fields), optionId)).toEqual(expected);
  });

  it.each([
    [0, 'vote', '0 votes'],
    [1, 'vote', '1 vote'],
    [2, 'total vote', '2 total votes'],
  ])('%i %s', (n, word, expected) => {
    expect(countText(n, word)).toBe(expected);
  });

  // What a card needs is there whatever the web API left out or sent unreadable; a counts map
  // with one unreadable entry is unreadable as a whole.
  it.each<[string, unknown, Record<string, number>]>([
    ['readable counts', { x: 2 }, { x: 2 }],
    ['an unreadable count', { x: 2, y: 'many' }, {}],
    ['no counts', undefined, {}],
  ])('reads a poll defensively: %s', (_name, votes, expected) => {
    const raw = { id: 'p9', appId: 'a', question: 'Q?', options: [{ id: 'x', text: 'X' }, null], votes, totalVotes: 'two' };
    expect(readList(PollRecord, { polls: [raw] }, 'polls')).toEqual([
      {
        id: 'p9',
        appId: 'a',
        question: 'Q?',
        description: undefined,
        options: [{ id: 'x', text: 'X' }],
        votes: expected,
        totalVotes: 0,
        userVotedOptionIds: [],
        allowMultiple: false,
        isClosed: false,
        creatorName: '',
        createdAt: '',
      },
    ]);
  });
});

describe('a new poll', () => {
  const draft = (fields: Partial<PollDraft>): PollDraft => ({ question: 'Best map?', notes: '', options: ['Docks', 'Cliffs'], allowMultiple: false, ...fields });

  it.each<[string, Partial<PollDraft>, object]>([
    ['two characters are too few', { question: '  ab  ' }, { error: 'Please provide a question with at least 3 characters.' }],
    ['three are enough', { question: ' abc ' }, { request: { appId: 'app', question: 'abc', options: ['Docks', 'Cliffs'], allowMultiple: false } }],
    ['options are trimmed; blank ones dropped', { options: [' Docks ', '   ', 'Cliffs  '] }, { request: { appId: 'app', question: 'Best map?', options: ['Docks', 'Cliffs'], allowMultiple: false } }],
    ['one option left is refused', { options: ['Docks', '   '] }, { error: 'A poll must have at least 2 valid options.' }],
    ['notes are trimmed and sent', { notes: '  after patch 3  ', allowMultiple: true }, { request: { appId: 'app', question: 'Best map?', description: 'after patch 3', options: ['Docks', 'Cliffs'], allowMultiple: true } }],
  ])('%s', (_name, fields, expected) => {
    expect(pollRequest('app', draft(fields))).toEqual(expected);
  });

  it.each<[string, Partial<PollDraft>, boolean, boolean]>([
    ['a full draft', {}, false, true],
    ['while submitting', {}, true, false],
    ['a blank question', { question: '   ' }, false, false],
    ['one filled option', { options: ['Docks', ' '] }, false, false],
    ['a short question may still be pressed (and is then refused)', { question: 'ab' }, false, true],
  ])('publish button: %s', (_name, fields, submitting, enabled) => {
    expect(canPublish(draft(fields), submitting)).toBe(enabled);
  });

  it.each<[number, boolean, boolean]>([
    [2, true, false],
    [3, true, true],
    [9, true, true],
    [10, false, true],
  ])('%i option fields: add %s, remove %s', (n, add, remove) => {
    const options = Array.from({ length: n }, () => '');
    expect(canAddOption(options)).toBe(add);
    expect(canRemoveOption(options)).toBe(remove);
  });
});
