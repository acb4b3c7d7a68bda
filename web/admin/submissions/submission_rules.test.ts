import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import { chipLabel, filterQueue, pendingCount, queueBlurb, queueDenyQuestion, reviewedTitle } from './submission_rules';

const pending = { id: 't', name: 'T', submissionStatus: 'pending', defaultAccess: 'invite_only', submissionNotes: 'ready' } as CatalogApp;

describe('reviewedTitle', () => {
  it.each([
    ['approve', undefined, { submissionStatus: 'approved', defaultAccess: 'public' }, false],
    ['deny', 'Needs a trailer', { submissionStatus: 'rejected', defaultAccess: 'invite_only', submissionNotes: 'Needs a trailer' }, true],
    ['deny', '', { submissionStatus: 'rejected', defaultAccess: 'invite_only', submissionNotes: '' }, true],
  ] as const)('%s with %j', (action, notes, expected, hasNotes) => {
    const next = reviewedTitle(pending, action, notes);
    expect(next).toMatchObject(expected);
    expect('submissionNotes' in next).toBe(hasNotes);
    expect(pending.submissionStatus).toBe('pending');
  });
});

describe('queue chips', () => {
  const queue = ['pending', 'pending', 'approved', 'rejected', 'none'].map((status, i) => ({ id: `t${i}`, submissionStatus: status }) as CatalogApp);
  it.each([
    ['all', 'ALL (5)', 5],
    ['pending', 'PENDING (2)', 2],
    ['approved', 'APPROVED (1)', 1],
    ['rejected', 'REJECTED (1)', 1],
  ] as const)('%s', (filter, label, listed) => {
    expect(chipLabel(queue, filter)).toBe(label);
    expect(filterQueue(queue, filter)).toHaveLength(listed);
  });

  it('the frame badge counts what the pending chip counts', () => expect(pendingCount(queue)).toBe(2));
});

describe('texts', () => {
  it('asks for the reason with the title name quoted', () => expect(queueDenyQuestion('Rope Rally')).toBe('Provide feedback / reason for denying "Rope Rally":'));
  it.each([
    [{ tagline: 'Tag', description: 'Desc' }, 'Tag'],
    [{ tagline: '', description: 'Desc' }, 'Desc'],
    [{ tagline: '', description: '' }, 'No description provided'],
  ])('blurb %#', (fields, expected) => expect(queueBlurb(fields as CatalogApp)).toBe(expected));
});
