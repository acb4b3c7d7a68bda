// The catalogue's discovery figures: a title's proof of play (the web API's record, or an
// estimate from what the title carries), the player's genre taste from followed titles, and the
// Next Fest score that ranks by taste, approval and tester need, never by raw popularity.
import type { CatalogApp, ProofOfPlay } from '../../frame/catalog/types';

export const DEFAULT_TESTER_QUOTA = 8;

// Lower-case tag -> weight. A Map, so that tags such as "constructor" are plain keys.
export type TasteWeights = Map<string, number>;

export interface NextFestMatch {
  nextFestScore: number;
  matchingTags: string[];
  hasTasteMatch: boolean;
  pop: ProofOfPlay;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const present = (value: unknown) => value !== undefined && value !== null;
// A figure the web API left out counts 0 in arithmetic, so a sort never meets NaN.
const num = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

function hasBuild(app: CatalogApp): boolean {
  const config = app.packagedConfig;
  return config?.enabled === true && typeof config.channels === 'object' && config.channels !== null && Object.keys(config.channels).length > 0;
}

function fromServer(app: CatalogApp, record: Partial<ProofOfPlay>): ProofOfPlay {
  const build = hasBuild(app);
  const quota = present(record.targetTesterQuota) && record.targetTesterQuota !== 0 ? num(record.targetTesterQuota) : DEFAULT_TESTER_QUOTA;
  const sessions = num(record.verifiedSessions);
  const needsTesters = present(record.needsTesters) ? record.needsTesters === true : sessions < quota;
  let urgency: number;
  if (present(record.scoutUrgencyScore)) urgency = num(record.scoutUrgencyScore);
  else if (needsTesters) urgency = Math.min(98, (build ? 55 : 35) + (quota - sessions) * 5);
  else urgency = Math.max(10, 45 - (sessions - quota) * 4);
  let bonus: number;
  if (present(record.scoutBonusBucks)) bonus = num(record.scoutBonusBucks);
  else bonus = needsTesters ? Math.max(15, (quota - sessions) * 5) : 0;
  return { ...(record as ProofOfPlay), needsTesters, targetTesterQuota: quota, scoutUrgencyScore: urgency, scoutBonusBucks: bonus };
}

function estimate(app: CatalogApp): ProofOfPlay {
  const build = hasBuild(app);
  const votes = num(app.greenlightPitch?.voteCount);
  const objectives = Array.isArray(app.playtestObjectives) && app.playtestObjectives.length > 0;
  const sessions = (build ? 2 : 0) + Math.min(4, Math.floor(votes / 2)) + (objectives ? 1 : 0);
  const wouldPlayPercent = votes > 0 ? 92 : build ? 88 : 78;
  const rawPulse = (build ? 10 : 4) + Math.min(3, sessions + votes) * 8 + Math.round((wouldPlayPercent * 45) / 100) + (build ? 22 : 12);
  let tier: ProofOfPlay['tier'] = 'crucible';
  if (sessions >= 3 && wouldPlayPercent >= 80) tier = 'verified_hit';
  else if (sessions >= 1 || votes >= 1) tier = 'rising_signal';
  return {
    verifiedSessions: sessions,
    wouldPlayPercent,
    pulseScore: clamp(rawPulse, 15, 99),
    tier,
    needsTesters: true,
    targetTesterQuota: DEFAULT_TESTER_QUOTA,
    scoutUrgencyScore: Math.min(98, (build ? 55 : 35) + (DEFAULT_TESTER_QUOTA - sessions) * 5),
    scoutBonusBucks: Math.max(15, (DEFAULT_TESTER_QUOTA - sessions) * 5),
  };
}

export function computeProofOfPlay(app: CatalogApp): ProofOfPlay {
  const record = app.proofOfPlay;
  return typeof record === 'object' && record !== null ? fromServer(app, record) : estimate(app);
}

export function buildTasteWeights(apps: readonly CatalogApp[]): TasteWeights {
  const weights: TasteWeights = new Map();
  for (const app of apps) {
    if (app.isFollowed !== true || !Array.isArray(app.tags)) continue;
    for (const tag of app.tags) {
      if (typeof tag !== 'string') continue;
      const key = tag.toLowerCase();
      weights.set(key, (weights.get(key) ?? 0) + 2);
    }
  }
  return weights;
}

export function computeNextFestMatch(app: CatalogApp, weights: TasteWeights): NextFestMatch {
  const pop = computeProofOfPlay(app);
  const matchingTags: string[] = [];
  let taste = 0;
  for (const tag of Array.isArray(app.tags) ? app.tags : []) {
    const weight = typeof tag === 'string' ? (weights.get(tag.toLowerCase()) ?? 0) : 0;
    if (weight <= 0) continue;
    matchingTags.push(tag);
    taste += Math.min(18, weight * 9);
  }
  taste = Math.min(32, taste);
  const approval = Math.round((num(pop.wouldPlayPercent) * 38) / 100);
  const quota = num(pop.targetTesterQuota) || DEFAULT_TESTER_QUOTA;
  const sessions = num(pop.verifiedSessions);
  const need = pop.needsTesters ? Math.min(28, 12 + (quota - sessions) * 2) : Math.max(0, 10 - (sessions - quota) * 2);
  return { nextFestScore: clamp(taste + approval + need, 20, 99), matchingTags, hasTasteMatch: matchingTags.length > 0, pop };
}
