import { describe, expect, it } from 'vitest';
import type { GameRecommendation, GameRecommendationSet } from '../../frame/ai/ai_recommend';
import type { CatalogApp } from '../../frame/catalog/types';
import { copilotPrompt, furtherFooter, picksFilterLabel, recommendationView } from './recommend_rules';

const app = (id: string, fields: Partial<CatalogApp> = {}) => ({ id, name: id, tags: [], ...fields }) as CatalogApp;
const rec = (appId: string): GameRecommendation => ({ appId, appName: appId, matchScore: 90, headlineReason: 'r', keyHighlights: [], suggestedPlayStyle: 's' });
const result = (topPickAppId: string, ids: string[]): GameRecommendationSet => ({ topPickAppId, summaryRationale: '', recommendations: ids.map(rec), suggestedFollowUpQuestions: [] });
const APPS = ['a', 'b', 'c', 'd'].map((id) => app(id));

describe('recommendationView', () => {
  it.each([
    ['the top pick second of four', result('b', ['a', 'b', 'c', 'd']), 'b', 'b', ['a', 'c', 'd']],
    ['a top pick that names no title', result('zz', ['a', 'b']), undefined, 'a', ['b']],
    ['an empty top pick', result('', ['c', 'a']), undefined, 'c', ['a']],
    ['a top pick without its own recommendation', result('d', ['a', 'b']), 'd', 'a', ['a', 'b']],
    ['no recommendations', result('a', []), 'a', undefined, []],
  ])('%s', (_name, answer, top, topRec, further) => {
    const view = recommendationView(answer, APPS);
    expect(view.topTitle?.id).toBe(top);
    expect(view.topRecommendation?.appId).toBe(topRec);
    expect(view.further.map((entry) => entry.appId)).toEqual(further);
  });
});

describe('texts handed on', () => {
  it.each([
    ['coop_friends', 'cozy', 'Co-Op Squad Play'],
    ['mystery', '', 'AI Recommended'],
    [null, ' tactical co-op ', 'tactical co-op'],
    [null, '  ', 'AI Picks'],
  ])('vibe %s and wish %j filter as %j', (vibe, wish, label) => expect(picksFilterLabel(vibe, wish)).toBe(label));

  it.each([
    ['cozy puzzles', "Help me find a game to play. I'm looking for: cozy puzzles"],
    ['', 'Give me personalized game recommendations based on my library and current playtest bounties.'],
  ])('the assistant prompt for %j', (wish, prompt) => expect(copilotPrompt(wish)).toBe(prompt));

  it.each([
    [{ matchmakingBounty: 40, tags: ['Racing'] }, { bounty: 40 }],
    [{ matchmakingBounty: 0, tags: ['Racing'] }, { label: 'Racing' }],
    [{ tags: [] }, { label: 'Game' }],
  ])('a further pick %o shows %o', (fields, footer) => expect(furtherFooter(app('x', fields))).toEqual(footer));
});
