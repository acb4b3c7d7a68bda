// What the catalogue browser shows: its sections, filters and sort orders, the scout queue, the
// featured title and the texts that depend on them.
import type { SemanticMatch } from '../../frame/ai/ai_recommend';
import type { CatalogApp, ProofOfPlay } from '../../frame/catalog/types';
import { computeNextFestMatch, computeProofOfPlay, DEFAULT_TESTER_QUOTA, type NextFestMatch, type TasteWeights } from './proof_of_play';
import { byKeys } from './key_sort';

export type CatalogSection = 'all' | 'needs_testers' | 'verified' | 'followed';
export type SortOrder = 'next_fest' | 'needs_testers' | 'proof_of_play' | 'bounty' | 'followed' | 'name' | 'ai_match';

export const SORT_OPTIONS: readonly { key: SortOrder; label: string }[] = [
  { key: 'next_fest', label: 'For Your Taste (Next Fest Match)' },
  { key: 'needs_testers', label: 'Needs Playtesters First (Scout Queue)' },
  { key: 'proof_of_play', label: 'Highest Approval Rate (% Would Play)' },
  { key: 'bounty', label: 'Highest Match Bounty' },
  { key: 'followed', label: 'Followed First' },
  { key: 'name', label: 'Alphabetical (A-Z)' },
  { key: 'ai_match', label: 'AI Match Score' },
];

const AI_MATCH_THRESHOLD = 45;
const DEFAULT_BOUNTY = 50;
const DEFAULT_SCOUT_BONUS = 25;

export interface CatalogView {
  searchText: string;
  genre: string;
  section: CatalogSection;
  sortOrder: SortOrder;
  aiMode: boolean;
  aiMatches: SemanticMatch[] | null;
  picks: string[] | null;
}

const num = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const nameOf = (app: CatalogApp) => (typeof app.name === 'string' ? app.name : '');

// The web view's own comparison of names (what localeCompare does), made once.
let collator: Intl.Collator | null = null;
const compareNames = (a: CatalogApp, b: CatalogApp) => (collator ??= new Intl.Collator()).compare(nameOf(a), nameOf(b));

// Each title's place among the catalogue's names, worked out once per catalogue (that is one sort
// by name: when the list is first sorted by name, or earlier while the page is idle) and kept:
// later sorts by name, and ties broken by name, compare two numbers instead of two names. Names that compare equal share a
// place, so they stay tied.
const namePlaces = new WeakMap<readonly CatalogApp[], Map<CatalogApp, number>>();
export function rankNames(apps: readonly CatalogApp[]): Map<CatalogApp, number> {
  let places = namePlaces.get(apps);
  if (!places) {
    const sorted = [...apps].sort(compareNames);
    places = new Map();
    for (let index = 0, place = 0; index < sorted.length; index++) {
      if (index > 0 && compareNames(sorted[index - 1], sorted[index]) !== 0) place = index;
      places.set(sorted[index], place);
    }
    namePlaces.set(apps, places);
  }
  return places;
}

function nameComparison(apps: readonly CatalogApp[], order: SortOrder): (a: CatalogApp, b: CatalogApp) => number {
  const places = order === 'name' ? rankNames(apps) : namePlaces.get(apps);
  return places ? (a, b) => (places.get(a) ?? 0) - (places.get(b) ?? 0) : compareNames;
}

export const testerQuota = (pop: ProofOfPlay) => num(pop.targetTesterQuota) || DEFAULT_TESTER_QUOTA;
export const shownScoutBonus = (pop: ProofOfPlay) => num(pop.scoutBonusBucks) || DEFAULT_SCOUT_BONUS;

// Every tag of every title once, compared exactly, in code-unit order.
export function catalogTags(apps: readonly CatalogApp[]): string[] {
  const tags = new Set<string>();
  for (const app of apps) for (const tag of Array.isArray(app.tags) ? app.tags : []) if (typeof tag === 'string') tags.add(tag);
  return [...tags].sort();
}

// The functions below take each title's match from a view that holds them already.
type MatchOf = (app: CatalogApp) => NextFestMatch;

export function sectionCounts(apps: readonly CatalogApp[], popOf: (app: CatalogApp) => ProofOfPlay = computeProofOfPlay): Record<'all' | 'needs_testers' | 'followed', number> {
  return {
    all: apps.length,
    needs_testers: apps.filter((app) => popOf(app).needsTesters).length,
    followed: apps.filter((app) => app.isFollowed === true).length,
  };
}

// The titles that need testers most, best matches first; every title when none needs testers.
export function scoutQueue(apps: readonly CatalogApp[], weights: TasteWeights, matchOf: MatchOf = (app) => computeNextFestMatch(app, weights)): CatalogApp[] {
  const scored = apps.map((app) => ({ app, match: matchOf(app) }));
  const needing = scored.filter((entry) => entry.match.pop.needsTesters);
  return (needing.length > 0 ? needing : scored)
    .sort((a, b) => b.match.nextFestScore - a.match.nextFestScore || num(b.match.pop.scoutUrgencyScore) - num(a.match.pop.scoutUrgencyScore))
    .map((entry) => entry.app);
}

export function scoutPick(queue: readonly CatalogApp[], cursor: number): CatalogApp | undefined {
  return queue.length === 0 ? undefined : queue[cursor % queue.length];
}

// The best-scoring title with a banner, else the best-scoring one; of equal scores the first in
// the catalogue. One pass: sorting a long catalogue for its first entry took a tenth of a second.
export function featuredTitle(apps: readonly CatalogApp[], weights: TasteWeights, matchOf: MatchOf = (app) => computeNextFestMatch(app, weights)): CatalogApp | undefined {
  let best: { app: CatalogApp; score: number } | undefined;
  let bestWithBanner: typeof best;
  for (const app of apps) {
    const score = matchOf(app).nextFestScore;
    if (!best || score > best.score) best = { app, score };
    if (typeof app.bannerUrl === 'string' && app.bannerUrl.trim() !== '' && (!bestWithBanner || score > bestWithBanner.score)) bestWithBanner = { app, score };
  }
  return (bestWithBanner ?? best)?.app;
}

export function showsFeatured(view: Pick<CatalogView, 'searchText' | 'genre' | 'section'>): boolean {
  return view.searchText === '' && view.genre === 'all' && view.section === 'all';
}

// The AI matches by title, the first entry for a title counting.
export function matchesById(matches: readonly SemanticMatch[] | null): Map<string, SemanticMatch> {
  const byId = new Map<string, SemanticMatch>();
  for (const match of matches ?? []) if (!byId.has(match.appId)) byId.set(match.appId, match);
  return byId;
}

// The lower-cased texts a plain search looks in, read once per record and joined by a character
// no typed search holds, so that one look finds a text in any of them. The texts one by one are
// kept only where one holds that character itself (a search for it looks in each): for 20,000
// titles they were a tenth of the catalogue's memory.
const FIELD_BREAK = '\u0000';
const searchable = new WeakMap<CatalogApp, { joined: string; fields: string[] | null }>();
function searchFields(app: CatalogApp): { joined: string; fields: string[] | null } {
  let texts = searchable.get(app);
  if (!texts) {
    const tags = Array.isArray(app.tags) ? app.tags : [];
    const fields = [app.name, app.tagline, app.description, ...tags].filter((field): field is string => typeof field === 'string').map((field) => field.toLowerCase());
    texts = { joined: fields.join(FIELD_BREAK), fields: fields.some((field) => field.includes(FIELD_BREAK)) ? fields : null };
    searchable.set(app, texts);
  }
  return texts;
}

// Reads every title's searchable texts ahead of the first search (while the page is idle).
export function prepareSearch(apps: readonly CatalogApp[]): void {
  for (const app of apps) searchFields(app);
}

// `needle` is the view's search text, trimmed and lower-cased once for the whole list.
function keeps(app: CatalogApp, pop: ProofOfPlay, view: CatalogView, aiMatches: Map<string, SemanticMatch>, needle: string): boolean {
  if (view.picks && view.picks.length > 0 && !view.picks.includes(app.id)) return false;
  if (view.section === 'followed' && app.isFollowed !== true) return false;
  if (view.section === 'needs_testers' && !pop.needsTesters) return false;
  if (view.section === 'verified' && pop.tier === 'crucible' && num(pop.pulseScore) < 45) return false;
  const tags = Array.isArray(app.tags) ? app.tags : [];
  if (view.genre !== 'all' && !tags.includes(view.genre)) return false;
  if (view.aiMode) {
    if (!view.aiMatches || view.aiMatches.length === 0) return true;
    return num(aiMatches.get(app.id)?.matchScore) >= AI_MATCH_THRESHOLD;
  }
  if (needle === '') return true;
  const texts = searchFields(app);
  return needle.includes(FIELD_BREAK) ? (texts.fields ?? []).some((field) => field.includes(needle)) : texts.joined.includes(needle);
}

function bySortOrder(order: SortOrder, a: Scored, b: Scored, byName: (a: CatalogApp, b: CatalogApp) => number): number {
  switch (order) {
    case 'next_fest':
      return b.match.nextFestScore - a.match.nextFestScore || byName(a.app, b.app);
    case 'needs_testers':
      return num(b.match.pop.scoutUrgencyScore) - num(a.match.pop.scoutUrgencyScore) || byName(a.app, b.app);
    case 'proof_of_play':
      return num(b.match.pop.wouldPlayPercent) - num(a.match.pop.wouldPlayPercent) || num(b.match.pop.pulseScore) - num(a.match.pop.pulseScore) || byName(a.app, b.app);
    case 'bounty':
      return num(b.app.matchmakingBounty) - num(a.app.matchmakingBounty);
    case 'followed':
      return Number(b.app.isFollowed === true) - Number(a.app.isFollowed === true);
    case 'name':
      return byName(a.app, b.app);
    default:
      return 0;
  }
}

export interface Scored {
  app: CatalogApp;
  match: NextFestMatch;
}

export type CatalogOrder = Pick<CatalogView, 'sortOrder' | 'aiMode' | 'aiMatches' | 'picks'>;

// The titles in the order the list shows them: AI score, picks order and the chosen sort order.
// The sort is stable, so remaining ties keep catalogue order, and filtering this order gives the
// same list as sorting what the filters keep: a change of the search only filters again. With
// picks only the picked titles are ordered (the first filter), since the picks order holds
// between two picked titles alone.
// The returned list is kept and shared: callers read it and never change it.
export function orderTitles(apps: readonly CatalogApp[], order: CatalogOrder, matchOf: MatchOf): readonly Scored[] {
  const byAiScore = order.sortOrder === 'ai_match' || (order.aiMode && (order.aiMatches?.length ?? 0) > 0);
  const picks = order.picks && order.picks.length > 0 ? new Map(order.picks.map((id, index) => [id, index] as const).reverse()) : null;
  if (byAiScore || picks) return sortTitles(apps, order, matchOf, byAiScore, picks);
  // A plain sort order depends on the catalogue and its matches alone: each is worked out once
  // per catalogue and kept with it, so changing back to an order (or to one made ready while the
  // page was idle) only draws.
  const kept = keptOrders(apps, matchOf);
  let ordered = kept.byOrder.get(order.sortOrder);
  if (!ordered) {
    ordered = sortTitles(apps, order, matchOf, false, null, kept.scored);
    kept.byOrder.set(order.sortOrder, ordered);
  }
  return ordered;
}

// Each catalogue's titles with their matches, and its lists in each plain sort order: at most one
// per order, held only as long as the catalogue itself.
interface KeptOrders {
  matchOf: MatchOf;
  scored: readonly Scored[];
  byOrder: Map<SortOrder, readonly Scored[]>;
}
const ordersOf = new WeakMap<readonly CatalogApp[], KeptOrders>();
function keptOrders(apps: readonly CatalogApp[], matchOf: MatchOf): KeptOrders {
  let kept = ordersOf.get(apps);
  if (!kept || kept.matchOf !== matchOf) {
    kept = { matchOf, scored: apps.map((app): Scored => ({ app, match: matchOf(app) })), byOrder: new Map() };
    ordersOf.set(apps, kept);
  }
  return kept;
}

// Whether the catalogue's list in a plain sort order is made and kept already.
export function orderKept(apps: readonly CatalogApp[], sortOrder: SortOrder, matchOf: MatchOf): boolean {
  const kept = ordersOf.get(apps);
  return kept?.matchOf === matchOf && kept.byOrder.has(sortOrder);
}

// The catalogue with its first `count` titles in a plain sort order, as orderTitles' list starts,
// and the others after them as the catalogue holds them: found in one pass without sorting the
// whole catalogue, it draws a long catalogue's first screen (in the grid's full length) while the
// whole list is made. Name ties compare the names themselves, as the sort does before the names
// are ranked.
export function firstInOrder(apps: readonly CatalogApp[], sortOrder: SortOrder, matchOf: MatchOf, count: number): Scored[] {
  const keysOf = sortKeys(sortOrder, null, null, undefined);
  const byName = NAME_TIES.has(sortOrder);
  type Entry = { entry: Scored; keys: number[]; index: number };
  const before = (a: Entry, b: Entry): boolean => {
    for (let column = 0; column < a.keys.length; column++) if (a.keys[column] !== b.keys[column]) return a.keys[column] < b.keys[column];
    const names = byName ? compareNames(a.entry.app, b.entry.app) : 0;
    return names !== 0 ? names < 0 : a.index < b.index;
  };
  const best: Entry[] = [];
  const { scored } = keptOrders(apps, matchOf);
  scored.forEach((entry, index) => {
    const candidate = { entry, keys: keysOf(entry), index };
    if (best.length === count && !before(candidate, best[count - 1])) return;
    let at = best.length;
    while (at > 0 && before(candidate, best[at - 1])) at--;
    best.splice(at, 0, candidate);
    if (best.length > count) best.pop();
  });
  const first = new Set(best.map((kept) => kept.entry));
  return [...first, ...scored.filter((entry) => !first.has(entry))];
}

// Works out, while the page is idle, the catalogue's lists in every plain sort order, each in its
// own turn (`later` runs the next one when the page is idle again).
export function prepareOrders(apps: readonly CatalogApp[], matchOf: MatchOf, later: (next: () => void) => void): void {
  const orders = SORT_OPTIONS.map((option) => option.key).filter((key) => key !== 'ai_match');
  const step = (index: number) => {
    if (index >= orders.length) return;
    orderTitles(apps, { sortOrder: orders[index], aiMode: false, aiMatches: null, picks: null }, matchOf);
    later(() => step(index + 1));
  };
  step(0);
}

function sortTitles(apps: readonly CatalogApp[], order: CatalogOrder, matchOf: MatchOf, byAiScore: boolean, picks: Map<string, number> | null, matched?: readonly Scored[]): Scored[] {
  const aiMatches = matchesById(order.aiMatches);
  const aiScore = (app: CatalogApp) => num(aiMatches.get(app.id)?.matchScore);
  const scored = matched ? [...matched] : (picks ? apps.filter((app) => picks.has(app.id)) : apps).map((app): Scored => ({ app, match: matchOf(app) }));
  const places = order.sortOrder === 'name' ? rankNames(apps) : namePlaces.get(apps);
  // Ties broken by name need each name's place (found once per catalogue, usually while idle).
  const needsNames = picks === null && NAME_TIES.has(order.sortOrder);
  const keyed = places || !needsNames ? byKeys(scored, sortKeys(order.sortOrder, byAiScore ? aiScore : null, picks, places)) : null;
  if (keyed) return keyed;
  const byName = nameComparison(apps, order.sortOrder);
  return scored.sort((a, b) => {
    if (byAiScore) {
      const difference = aiScore(b.app) - aiScore(a.app);
      if (difference !== 0) return difference;
    }
    const first = picks?.get(a.app.id);
    const second = picks?.get(b.app.id);
    if (first !== undefined && second !== undefined) return first - second;
    return bySortOrder(order.sortOrder, a, b, byName);
  });
}

// The numbers each title is sorted by, in the order they are compared (smaller first): the same
// order as the comparison above, worked out once per title rather than at every comparison,
// which took a 5,000-title catalogue 30-80 ms per change of the order.
const NAME_TIES = new Set<SortOrder>(['next_fest', 'needs_testers', 'proof_of_play', 'name']);
function sortKeys(
  order: SortOrder,
  aiScore: ((app: CatalogApp) => number) | null,
  picks: Map<string, number> | null,
  places: Map<CatalogApp, number> | undefined,
): (entry: Scored) => number[] {
  const place = (app: CatalogApp) => places?.get(app) ?? 0;
  const ordered = (entry: Scored): number[] => {
    const { app, match } = entry;
    // Between two picked titles the picks order alone counts.
    if (picks) return [picks.get(app.id) ?? 0];
    switch (order) {
      case 'next_fest':
        return [-match.nextFestScore, place(app)];
      case 'needs_testers':
        return [-num(match.pop.scoutUrgencyScore), place(app)];
      case 'proof_of_play':
        return [-num(match.pop.wouldPlayPercent), -num(match.pop.pulseScore), place(app)];
      case 'bounty':
        return [-num(app.matchmakingBounty)];
      case 'followed':
        return [-Number(app.isFollowed === true)];
      case 'name':
        return [place(app)];
      default:
        return [];
    }
  };
  return aiScore ? (entry) => [-aiScore(entry.app), ...ordered(entry)] : ordered;
}

// What the filters kept of an ordered catalogue for a view.
export interface KeptTitles {
  ordered: readonly Scored[];
  view: CatalogView;
  kept: Scored[];
}

const needleOf = (view: CatalogView) => view.searchText.trim().toLowerCase();

// The filters, tested in their fixed order, over an ordered catalogue. When only the search text
// has grown from the previous view's (typing on), what the longer text finds lies among what the
// shorter one found, in the same order, so only those are tested again.
export function keepScored(ordered: readonly Scored[], view: CatalogView, previous: KeptTitles | null = null): KeptTitles {
  const aiMatches = matchesById(view.aiMatches);
  const needle = needleOf(view);
  const before = previous?.view;
  const narrows =
    previous !== null &&
    before !== undefined &&
    previous.ordered === ordered &&
    before.genre === view.genre &&
    before.section === view.section &&
    before.aiMode === view.aiMode &&
    before.aiMatches === view.aiMatches &&
    before.picks === view.picks &&
    needle.startsWith(needleOf(before));
  const from = narrows ? previous.kept : ordered;
  return { ordered, view, kept: from.filter((entry) => keeps(entry.app, entry.match.pop, view, aiMatches, needle)) };
}

function keepTitles(ordered: readonly Scored[], view: CatalogView): CatalogApp[] {
  return keepScored(ordered, view).kept.map((entry) => entry.app);
}

// The list as shown: filtered in the fixed order of tests, then AI score, picks order and the
// chosen sort order. A view that holds each title's match already passes it in.
export function visibleTitles(
  apps: readonly CatalogApp[],
  view: CatalogView,
  weights: TasteWeights,
  matchOf: (app: CatalogApp) => NextFestMatch = (app) => computeNextFestMatch(app, weights),
): CatalogApp[] {
  return keepTitles(orderTitles(apps, view, matchOf), view);
}

export function emptyStateText(searchText: string, section: CatalogSection): string {
  if (searchText !== '') return `No games matched "${searchText}". Try searching for another term or clear the filter.`;
  if (section === 'followed') return 'You have not followed any games yet. Star titles in the catalog to follow them.';
  return 'No games available matching the selected criteria.';
}

export function aiBannerTitle(picksLabel: string | null, searchText: string): string {
  return picksLabel ?? `AI Semantic Matches for "${searchText}"`;
}

export const picksLabelFor = (label: string) => `AI Picks: ${label}`;

// The reward chip of a card: the bounty (the default one when unset) plus the scout bonus; none
// when the title offers neither.
export function cardReward(app: CatalogApp, pop: ProofOfPlay): number | null {
  const bonus = num(pop.scoutBonusBucks);
  if (num(app.matchmakingBounty) + bonus <= 0) return null;
  return (num(app.matchmakingBounty) || DEFAULT_BOUNTY) + bonus;
}

export function cardRewardTooltip(pop: ProofOfPlay): string {
  return pop.needsTesters ? `Includes +${num(pop.scoutBonusBucks)} Next Fest Scout Bonus for testing an under-tested build!` : 'Matchmaking Bounty';
}

export function approvalBadgeText(pop: ProofOfPlay): string {
  const tail = pop.needsTesters
    ? `${num(pop.verifiedSessions)}/${testerQuota(pop)} Testers (+${shownScoutBonus(pop)} Scout Bonus)`
    : `${num(pop.verifiedSessions)} Verified Sessions`;
  return `${num(pop.wouldPlayPercent)}% Would Play • ${tail}`;
}
