import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import {
  aiBannerTitle,
  approvalBadgeText,
  cardReward,
  catalogTags,
  emptyStateText,
  featuredTitle,
  firstInOrder,
  keepScored,
  orderTitles,
  prepareOrders,
  rankNames,
  scoutPick,
  scoutQueue,
  sectionCounts,
  showsFeatured,
  SORT_OPTIONS,
  visibleTitles,
  type CatalogView,
} from './catalog_rules';
import { buildTasteWeights, computeNextFestMatch, computeProofOfPlay } from './proof_of_play';

const channel = { version: '1', buildNumber: 1, downloadUrl: '', sizeBytes: 0, releaseNotes: '', updatedAt: '' };
const build = { enabled: true, executableRelativePath: 'g', channels: { main: channel } };

function title(id: string, fields: Partial<CatalogApp> = {}): CatalogApp {
  return { id, name: id, tagline: '', description: '', iconUrl: '', bannerUrl: '', defaultAccess: 'public', userAccessLevel: 'playtester', tags: [], ...fields };
}

// Estimated Next Fest scores: alpha 58, bravo 57, charlie 53 (needs testers); delta comes from a
// server record that no longer needs testers and sits in the crucible with a low pulse.
const alpha = title('alpha', { name: 'Alpha', tags: ['Action'], tagline: 'Swing a rope', matchmakingBounty: 10 });
const bravo = title('bravo', { name: 'Bravo', tags: ['Puzzle', 'action'], packagedConfig: build, isFollowed: true, description: 'A cosy ROPE puzzle' });
const charlie = title('charlie', { name: 'Charlie', tags: ['Racing'], packagedConfig: build, playtestObjectives: ['x'], greenlightPitch: { voteCount: 5 }, matchmakingBounty: 80, bannerUrl: '/images/c.jpg' });
const delta = title('delta', { name: 'delta', tags: ['Racing'], proofOfPlay: { verifiedSessions: 12, wouldPlayPercent: 40, pulseScore: 30, tier: 'crucible' } });
const CATALOGUE = [alpha, bravo, charlie, delta];
const weights = buildTasteWeights(CATALOGUE);

const VIEW: CatalogView = { searchText: '', genre: 'all', section: 'all', sortOrder: 'next_fest', aiMode: false, aiMatches: null, picks: null };
const ids = (apps: CatalogApp[]) => apps.map((app) => app.id);
const match = (appId: string, matchScore: number) => ({ appId, matchScore, reason: 'r' });

describe('visibleTitles', () => {
  const cases: [string, Partial<CatalogView>, string[]][] = [
    // Bravo's followed tags Puzzle and action give bravo 32 and alpha 18 of taste.
    ['the default Next Fest order', {}, ['bravo', 'alpha', 'charlie', 'delta']],
    ['needs testers first, ties by name', { sortOrder: 'needs_testers' }, ['bravo', 'alpha', 'charlie', 'delta']],
    ['approval, then pulse, then name', { sortOrder: 'proof_of_play' }, ['charlie', 'bravo', 'alpha', 'delta']],
    ['bounty, ties in catalogue order', { sortOrder: 'bounty' }, ['charlie', 'alpha', 'bravo', 'delta']],
    ['followed first', { sortOrder: 'followed' }, ['bravo', 'alpha', 'charlie', 'delta']],
    ['by name, locale-aware', { sortOrder: 'name' }, ['alpha', 'bravo', 'charlie', 'delta']],
    ['the followed section', { section: 'followed' }, ['bravo']],
    ['the needs-testers section', { section: 'needs_testers' }, ['bravo', 'alpha', 'charlie']],
    ['high approval drops only a server crucible below 45', { section: 'verified' }, ['bravo', 'alpha', 'charlie']],
    ['a genre is compared exactly', { genre: 'Action' }, ['alpha']],
    ['the text filter reads name, tagline, description and tags', { searchText: '  ROPE ' }, ['bravo', 'alpha']],
    ['a text filter by tag', { searchText: 'racing' }, ['charlie', 'delta']],
    ['a blank search filters nothing', { searchText: '   ' }, ['bravo', 'alpha', 'charlie', 'delta']],
    ['an AI match of 44 hides, 45 shows; scores order first', { aiMode: true, sortOrder: 'ai_match', aiMatches: [match('alpha', 44), match('charlie', 45), match('delta', 90)] }, ['delta', 'charlie']],
    ['AI mode skips the text filter', { aiMode: true, searchText: 'zzz', aiMatches: [match('alpha', 80)] }, ['alpha']],
    ['AI scores beat the chosen order, which breaks ties', { aiMode: true, sortOrder: 'name', aiMatches: ['delta', 'charlie', 'bravo', 'alpha'].map((id) => match(id, 70)).concat([match('zulu', 99)]) }, ['alpha', 'bravo', 'charlie', 'delta']],
    ['AI mode without matches keeps every title in catalogue order', { aiMode: true, sortOrder: 'ai_match', searchText: 'zzz', aiMatches: [] }, ['alpha', 'bravo', 'charlie', 'delta']],
    ['picks show in the picks order whatever the sort', { picks: ['charlie', 'alpha'], sortOrder: 'name' }, ['charlie', 'alpha']],
    ['picks still meet the other filters', { picks: ['charlie', 'alpha'], genre: 'Racing' }, ['charlie']],
    ['an empty pick list filters nothing', { picks: [] }, ['bravo', 'alpha', 'charlie', 'delta']],
  ];
  it.each(cases)('%s', (_name, view, expected) => {
    expect(ids(visibleTitles(CATALOGUE, { ...VIEW, ...view }, weights))).toEqual(expected);
  });

  it('an empty catalogue shows nothing', () => {
    expect(visibleTitles([], VIEW, new Map())).toEqual([]);
  });
});

describe('a search over the ordered catalogue', () => {
  // Names that tie, titles that tie on every figure, and searchable words in various fields.
  const tied = [
    title('t1', { name: 'Echo', tagline: 'rope' }),
    title('t2', { name: 'echo', description: 'no match here' }),
    title('t3', { name: 'Echo', tags: ['Rope'] }),
    title('t4', { name: 'Foxtrot', tagline: 'A ROPE run', matchmakingBounty: 10 }),
  ];
  const all = [...CATALOGUE, ...tied];
  const tieWeights = buildTasteWeights(all);
  const orders: CatalogView[] = [
    ...SORT_OPTIONS.map((option) => ({ ...VIEW, sortOrder: option.key })),
    { ...VIEW, aiMode: true, aiMatches: [match('t3', 90), match('alpha', 60), match('t1', 60)] },
    { ...VIEW, sortOrder: 'name', picks: ['t4', 'bravo', 't1'] },
  ];
  it.each(orders.map((view) => [view.sortOrder, view.aiMode, view.picks?.length ?? 0, view] as const))('sorted by %s (AI mode %s, %s picks) keeps the order and finds every match', (_order, _ai, _picks, view) => {
    const whole = ids(visibleTitles(all, view, tieWeights));
    const found = ids(visibleTitles(all, { ...view, searchText: 'rope' }, tieWeights));
    expect(found).toEqual(whole.filter((id) => found.includes(id)));
    if (!view.aiMode) expect([...found].sort()).toEqual(['alpha', 'bravo', 't1', 't3', 't4'].filter((id) => whole.includes(id)).sort());
  });

  // Until the names are ranked (while the page is idle) ties are broken by comparing names; after
  // that each title is sorted by keys worked out once. Both give one order.
  it.each(orders.map((view) => [view.sortOrder, view.aiMode, view.picks?.length ?? 0, view] as const))('sorted by %s (AI mode %s, %s picks), ranked names order as compared names do', (_order, _ai, _picks, view) => {
    const matchOf = (app: CatalogApp) => computeNextFestMatch(app, tieWeights);
    // Whole figures are sorted packed into one number each, fractions compared one by one.
    const fraction = title('t5', { name: 'Golf', proofOfPlay: { verifiedSessions: 3, wouldPlayPercent: 40.5, pulseScore: 30.25 } });
    for (const catalogue of [all, [...all, fraction]]) {
      const unranked = [...catalogue].reverse();
      const ranked = [...catalogue].reverse();
      rankNames(ranked);
      expect(ids(orderTitles(ranked, view, matchOf).map((entry) => entry.app))).toEqual(ids(orderTitles(unranked, view, matchOf).map((entry) => entry.app)));
    }
  });

  it('each plain order, made ready while idle or at the change, is the order a fresh sort gives, kept per catalogue and its matches', () => {
    const matchOf = (app: CatalogApp) => computeNextFestMatch(app, tieWeights);
    const prepared = [...all].reverse();
    const turns: (() => void)[] = [];
    prepareOrders(prepared, matchOf, (next) => turns.push(next));
    // One order per idle turn.
    expect(turns).toHaveLength(1);
    while (turns.length > 0) turns.shift()!();
    for (const { key } of SORT_OPTIONS.filter((option) => option.key !== 'ai_match')) {
      const view = { sortOrder: key, aiMode: false, aiMatches: null, picks: null };
      const fresh = [...prepared];
      const kept = orderTitles(prepared, view, matchOf);
      expect(ids(kept.map((entry) => entry.app))).toEqual(ids(orderTitles(fresh, view, matchOf).map((entry) => entry.app)));
      expect(orderTitles(prepared, view, matchOf)).toBe(kept);
      // Other matches (other taste weights) are other keys.
      expect(orderTitles(prepared, view, (app) => computeNextFestMatch(app, tieWeights))).not.toBe(kept);
    }
  });

  // A long catalogue's first screen, found without sorting the whole: its first titles are the
  // sorted list's, ties by score, by equal names and by names differing in case included, and
  // every title is in the list once.
  it.each(SORT_OPTIONS.filter((option) => option.key !== 'ai_match').flatMap((option) => [1, 7, 40, 500].map((count) => [option.key, count] as const)))('the first titles sorted by %s, %s of them, are the sorted list\'s', (sortOrder, count) => {
    const names = ['Echo', 'echo', 'Alpha', 'Zulu', 'Älpha', 'Mike'];
    const catalogue = Array.from({ length: 300 }, (_, index) =>
      title(`x${index}`, {
        name: names[(index * 7) % names.length],
        tags: index % 3 === 0 ? ['Racing'] : ['Puzzle'],
        isFollowed: index % 11 === 0,
        matchmakingBounty: (index * 13) % 4 === 0 ? 0 : ((index * 13) % 4) * 10,
        ...(index % 2 === 0 ? { proofOfPlay: { verifiedSessions: index % 9, wouldPlayPercent: 50 + (index % 5) * 10, pulseScore: 20 + (index % 3) * 5 } } : {}),
      }),
    );
    const weights = buildTasteWeights(catalogue);
    const matchOf = (app: CatalogApp) => computeNextFestMatch(app, weights);
    const first = firstInOrder(catalogue, sortOrder, matchOf, count).map((entry) => entry.app);
    const sorted = orderTitles([...catalogue], { sortOrder, aiMode: false, aiMatches: null, picks: null }, matchOf).map((entry) => entry.app);
    expect(ids(first.slice(0, count))).toEqual(ids(sorted.slice(0, count)));
    expect(new Set(ids(first)).size).toBe(catalogue.length);
  });

  // The texts are searched joined by a character a typed search never holds; a search that
  // holds it all the same finds it only inside one text.
  it.each([
    ['a\u0000b', ['inside']],
    ['A', ['across', 'inside']],
    ['a\u0000', ['inside']],
  ])('a search for %j looks in each text on its own', (searchText, expected) => {
    const catalogue = [title('inside', { name: 'xa\u0000by' }), title('across', { name: 'xa', tagline: 'by' })];
    expect(ids(visibleTitles(catalogue, { ...VIEW, searchText }, new Map())).sort()).toEqual(expected);
  });

  it('titles whose names compare equal keep catalogue order by name; a name that differs only in case does not tie', () => {
    expect(ids(visibleTitles(tied, { ...VIEW, sortOrder: 'name' }, tieWeights))).toEqual(['t2', 't1', 't3', 't4']);
    expect(ids(visibleTitles([tied[2], tied[1], tied[0]], { ...VIEW, sortOrder: 'name' }, tieWeights))).toEqual(['t2', 't3', 't1']);
  });
});

describe('typing on in the search', () => {
  const ordered = orderTitles(CATALOGUE, VIEW, (app) => computeNextFestMatch(app, weights));
  const found = (result: ReturnType<typeof keepScored>) => result.kept.map((entry) => entry.app.id);
  it.each<[string, Partial<CatalogView>, Partial<CatalogView>]>([
    ['a longer text', { searchText: 'ro' }, { searchText: 'rope' }],
    ['a shorter text', { searchText: 'rope p' }, { searchText: 'rope' }],
    ['another text', { searchText: 'rope' }, { searchText: 'cosy' }],
    ['the same text in another genre', { searchText: 'a', genre: 'Racing' }, { searchText: 'a', genre: 'all' }],
    ['the same text in another section', { searchText: 'a', section: 'followed' }, { searchText: 'a', section: 'all' }],
  ])('after %s finds what a search from scratch finds', (_name, first, then) => {
    const previous = keepScored(ordered, { ...VIEW, ...first });
    expect(found(keepScored(ordered, { ...VIEW, ...then }, previous))).toEqual(found(keepScored(ordered, { ...VIEW, ...then })));
  });

  it('a text across two fields finds nothing, as one field at a time would', () => {
    expect(found(keepScored(ordered, { ...VIEW, searchText: 'alpha swing' }))).toEqual([]);
  });
});

describe('scout queue and featured title', () => {
  it('orders the titles needing testers by Next Fest score, then urgency, then catalogue order', () => {
    expect(ids(scoutQueue(CATALOGUE, weights))).toEqual(['bravo', 'alpha', 'charlie']);
    const twins = [title('one'), title('two', { packagedConfig: { ...build, channels: {} } })];
    expect(ids(scoutQueue(twins, new Map()))).toEqual(['one', 'two']);
  });

  it('takes every title when none needs testers', () => {
    const done = [delta, title('echo', { proofOfPlay: { verifiedSessions: 9, wouldPlayPercent: 90, pulseScore: 90, tier: 'verified_hit' } })];
    expect(ids(scoutQueue(done, new Map()))).toEqual(['echo', 'delta']);
  });

  it('walks the queue with the cursor and wraps', () => {
    const queue = [alpha, bravo];
    expect([0, 1, 2].map((cursor) => scoutPick(queue, cursor)?.id)).toEqual(['alpha', 'bravo', 'alpha']);
    expect(scoutPick([], 3)).toBeUndefined();
  });

  it('features the best-scored title with a banner, else the best-scored title', () => {
    expect(featuredTitle(CATALOGUE, weights)?.id).toBe('charlie');
    expect(featuredTitle([alpha, bravo], weights)?.id).toBe('bravo');
    expect(featuredTitle([], new Map())).toBeUndefined();
  });

  // Titles of one score: the first of them in the catalogue, with a banner where one has it.
  it.each([
    [[['one', ''], ['two', '']], 'one'],
    [[['one', ''], ['two', 'https://x.test/b.jpg'], ['three', 'https://x.test/c.jpg']], 'two'],
    [[['one', ' '], ['two', ''], ['three', 'https://x.test/c.jpg']], 'three'],
  ])('features the first of equally scored titles %j', (entries, expected) => {
    const tied = entries.map(([id, bannerUrl]) => title(id, { bannerUrl }));
    expect(featuredTitle(tied, new Map())?.id).toBe(expected);
  });

  it.each([
    [{ searchText: '', genre: 'all', section: 'all' } as const, true],
    [{ searchText: ' ', genre: 'all', section: 'all' } as const, false],
    [{ searchText: '', genre: 'Action', section: 'all' } as const, false],
    [{ searchText: '', genre: 'all', section: 'followed' } as const, false],
  ])('shows the featured title for %o: %s', (view, shown) => expect(showsFeatured(view)).toBe(shown));
});

describe('catalogue texts and figures', () => {
  it('lists each tag once, exactly, in code-unit order', () => {
    expect(catalogTags(CATALOGUE)).toEqual(['Action', 'Puzzle', 'Racing', 'action']);
  });

  it('counts the sections over all titles', () => {
    expect(sectionCounts(CATALOGUE)).toEqual({ all: 4, needs_testers: 3, followed: 1 });
    expect(sectionCounts([])).toEqual({ all: 0, needs_testers: 0, followed: 0 });
  });

  it.each([
    ['a bounty and a bonus', { matchmakingBounty: 10 }, undefined, 50],
    ['no bounty, a bonus of 40', {}, undefined, 90],
    ['neither', {}, { verifiedSessions: 9, wouldPlayPercent: 90, pulseScore: 90, tier: 'verified_hit' }, null],
    ['a bounty without a bonus', { matchmakingBounty: 30 }, { verifiedSessions: 9, wouldPlayPercent: 90, pulseScore: 90, tier: 'verified_hit' }, 30],
  ] as const)('reward chip: %s', (_name, fields, proofOfPlay, expected) => {
    const app = title('x', { ...fields, proofOfPlay });
    expect(cardReward(app, computeProofOfPlay(app))).toBe(expected);
  });

  it.each([
    ['estimated', {}, '78% Would Play • 0/8 Testers (+40 Scout Bonus)'],
    ['a server bonus of 0 shows 25', { proofOfPlay: { verifiedSessions: 1, wouldPlayPercent: 60, pulseScore: 20, tier: 'crucible', scoutBonusBucks: 0, targetTesterQuota: 5 } }, '60% Would Play • 1/5 Testers (+25 Scout Bonus)'],
    ['no testers needed', { proofOfPlay: { verifiedSessions: 12, wouldPlayPercent: 85, pulseScore: 70, tier: 'verified_hit' } }, '85% Would Play • 12 Verified Sessions'],
  ])('approval badge: %s', (_name, fields, text) => {
    expect(approvalBadgeText(computeProofOfPlay(title('x', fields)))).toBe(text);
  });

  it.each([
    ['rope', 'all', 'No games matched "rope". Try searching for another term or clear the filter.'],
    ['', 'followed', 'You have not followed any games yet. Star titles in the catalog to follow them.'],
    ['', 'all', 'No games available matching the selected criteria.'],
  ] as const)('empty state for %j in %s', (search, section, text) => expect(emptyStateText(search, section)).toBe(text));

  it('names the picks or the searched text in the AI banner', () => {
    expect(aiBannerTitle('AI Picks: Co-Op Squad Play', 'x')).toBe('AI Picks: Co-Op Squad Play');
    expect(aiBannerTitle(null, 'cozy co-op')).toBe('AI Semantic Matches for "cozy co-op"');
  });
});
