import { describe, expect, it } from 'vitest';
import { harness } from '../testing/api_fakes';

describe('reviewAppSubmission', () => {
  it.each<[string, 'approve' | 'deny', string | undefined, object]>([
    ['an approval sends no notes', 'approve', undefined, { action: 'approve' }],
    ['a denial sends its reason', 'deny', 'Needs a trailer', { action: 'deny', notes: 'Needs a trailer' }],
    ['a denial with an empty reason sends an empty text', 'deny', '', { action: 'deny', notes: '' }],
  ])('%s', async (_name, action, notes, body) => {
    const h = harness();
    await h.signIn();
    await h.client.reviewAppSubmission('my game', action, notes);
    expect(h.calls.map((call) => [call.method, call.path, call.body])).toEqual([['POST', '/apps/my%20game/review-submission', body]]);
  });
});
