import { describe, expect, it } from 'vitest';
import type { PitchVersionEntry } from '../../api/admin';
import type { GreenlightPitch, PitchVote } from '../../api/types';
import type { SentimentDigest } from '../../ai/ai_service';
import { brainstormPrompt, featureTask, pitchVotes, ratingLook } from './digest_rules';

describe('ratings', () => {
  it.each([
    ['overwhelmingly_positive', 'Overwhelmingly Positive'],
    ['mostly_positive', 'Mostly Positive'],
    ['mixed', 'Mixed Reception'],
    ['needs_work', 'Needs Polish / Iteration'],
    ['stellar', 'Needs Polish / Iteration'],
    ['toString', 'Needs Polish / Iteration'],
  ])('%s reads %s', (rating, label) => {
    expect(ratingLook(rating).label).toBe(label);
  });
});

const vote = (id: string): PitchVote => ({ id, choice: 'would_play', feedbackText: '', userDisplayName: id });
const version = (status: NonNullable<GreenlightPitch['status']>, votes?: PitchVote[]): PitchVersionEntry => ({ pitch: { id: status, appId: 'v', title: status, status }, totalVotes: votes?.length ?? 0, recentVotes: votes });

describe('the votes read when none are given', () => {
  it.each([
    ['the active version', [version('draft', [vote('d')]), version('active', [vote('a')])], ['a']],
    ['the first version without an active one', [version('draft', [vote('d')]), version('archived', [vote('x')])], ['d']],
    ['nothing from a version without votes', [version('active')], []],
    ['nothing without versions', [], []],
  ])('%s', (_name, versions, ids) => {
    expect(pitchVotes(versions).map((v) => v.id)).toEqual(ids);
  });
});

describe('a requested feature as a task', () => {
  it.each([
    ['its suggested category', 'sound', 'sound'],
    ['an unknown category unchanged', 'netcode', 'netcode'],
    ['feature without one', '', 'feature'],
  ])('keeps %s', (_name, suggested, category) => {
    expect(featureTask({ id: 'vantrel', name: 'Vantrel' }, 'Co-op mode', suggested)).toEqual({
      appId: 'vantrel',
      title: '[Community Request] Co-op mode',
      category,
      priority: 'high',
      status: 'todo',
      description:
        '### 🌟 Community Feature Request\nThis feature was identified by Orvel Copilot as a top-requested community item from Greenlight voting reviews and playtester bug reports for **Vantrel**.\n\n### Requirement\nCo-op mode\n\n### Origin\nGreenlight Community Sentiment Digest',
    });
  });
});

describe('the hand-over to the assistant', () => {
  it('quotes at most two strengths and two pain points, and the rating by its id', () => {
    const digest = { overallScore: 82, sentimentRating: 'mostly_positive', strengths: ['Tether', 'Art', 'Music'], painPoints: ['Fog', 'Lag', 'Menus'] } as SentimentDigest;
    expect(brainstormPrompt('Vantrel', digest)).toBe(
      "Let's review the community sentiment digest for Vantrel (Score: 82/100, Rating: mostly_positive).\nPlayers love: Tether; Art.\nMain complaints: Fog; Lag.\nHow should we prioritize game design updates and patch milestones to address this?",
    );
  });
});
