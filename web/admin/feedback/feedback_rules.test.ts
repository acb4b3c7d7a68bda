import { describe, expect, it } from 'vitest';
import type { FeedbackItem } from '../../frame/api/types';
import { bountyReason, filterFeedback, openCount, spaced, statusAfterBounty, titleCase } from './feedback_rules';

const item = (id: string, status: string, appId: string | null, category: string) => ({ id, status, appId, category, title: id, content: '' }) as FeedbackItem;
const ITEMS = [item('a', 'open', 'alpha', 'bug'), item('b', 'open', 'beta', 'bug'), item('c', 'reviewed', 'alpha', 'feature'), item('d', 'open', null, 'bug')];

describe('filterFeedback', () => {
  it.each([
    ['no filter lists all', { status: 'all', appId: 'all', category: 'all' }, ['a', 'b', 'c', 'd']],
    ['status alone', { status: 'open', appId: 'all', category: 'all' }, ['a', 'b', 'd']],
    ['status and title combine', { status: 'open', appId: 'alpha', category: 'all' }, ['a']],
    ['all three combine', { status: 'reviewed', appId: 'alpha', category: 'feature' }, ['c']],
    ['a combination that matches nothing', { status: 'reviewed', appId: 'beta', category: 'all' }, []],
    ['category and title', { status: 'all', appId: 'alpha', category: 'bug' }, ['a']],
  ])('%s', (_name, filters, expected) => expect(filterFeedback(ITEMS, filters).map((entry) => entry.id)).toEqual(expected));

  it('counts the open items for the badge', () => expect(openCount(ITEMS)).toBe(3));
});

describe('bounties', () => {
  it.each<[FeedbackItem['status'], FeedbackItem['status'] | null]>([
    ['open', 'in_progress'],
    ['reviewed', null],
    ['in_progress', null],
    ['archived', null],
  ])('an item in %s moves to %s', (status, expected) => expect(statusAfterBounty(status)).toBe(expected));

  it.each([
    ['Crash on load', 'Playtest Reward: Feedback on "Crash on load"'],
    ['', 'Playtest Reward: Feedback on "Game Idea"'],
    [undefined, 'Playtest Reward: Feedback on "Game Idea"'],
  ])('reason for title %j', (title, expected) => expect(bountyReason(title)).toBe(expected));
});

describe('status and category texts', () => {
  it.each([
    ['in_progress', 'in progress', 'In Progress'],
    ['art_audio', 'art audio', 'Art Audio'],
    ['a_b_c', 'a b_c', 'A B_c'],
  ])('%s', (value, badge, chip) => {
    expect(spaced(value)).toBe(badge);
    expect(titleCase(spaced(value))).toBe(chip);
  });
});
