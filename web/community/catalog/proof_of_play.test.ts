import { describe, expect, it } from 'vitest';
import type { CatalogApp, ProofOfPlay } from '../../frame/catalog/types';
import { buildTasteWeights, computeNextFestMatch, computeProofOfPlay } from './proof_of_play';

const channel = { version: '1.0', buildNumber: 1, downloadUrl: 'https://example.test/a.zip', sizeBytes: 1, releaseNotes: '', updatedAt: '' };
const withBuild = { packagedConfig: { enabled: true, executableRelativePath: 'game', channels: { main: channel } } };

function title(fields: Partial<CatalogApp> = {}): CatalogApp {
  return { id: 't', name: 'T', tagline: '', description: '', iconUrl: '', bannerUrl: '', defaultAccess: 'public', userAccessLevel: 'playtester', tags: [], ...fields };
}

const follower = (tags: string[]) => title({ id: `f-${tags.join()}`, isFollowed: true, tags });

type Figures = Pick<ProofOfPlay, 'verifiedSessions' | 'wouldPlayPercent' | 'pulseScore' | 'tier' | 'needsTesters' | 'targetTesterQuota' | 'scoutUrgencyScore' | 'scoutBonusBucks'>;

describe('computeProofOfPlay and computeNextFestMatch', () => {
  const cases: [string, Partial<CatalogApp>, Partial<Figures>, number, CatalogApp[]?][] = [
    ['no build, no votes, no objectives', {}, { verifiedSessions: 0, wouldPlayPercent: 78, pulseScore: 51, tier: 'crucible', needsTesters: true, targetTesterQuota: 8, scoutUrgencyScore: 75, scoutBonusBucks: 40 }, 58],
    ['a build with one channel', withBuild, { verifiedSessions: 2, wouldPlayPercent: 88, pulseScore: 88, tier: 'rising_signal', scoutUrgencyScore: 85, scoutBonusBucks: 30 }, 57],
    ['a build and objectives', { ...withBuild, playtestObjectives: ['Beat level 1'] }, { verifiedSessions: 3, wouldPlayPercent: 88, pulseScore: 96, tier: 'verified_hit', scoutUrgencyScore: 80, scoutBonusBucks: 25 }, 55],
    ['a build, objectives and 5 votes', { ...withBuild, playtestObjectives: ['x'], greenlightPitch: { voteCount: 5 }, tags: ['Action', 'Co-op'] }, { verifiedSessions: 5, wouldPlayPercent: 92, pulseScore: 97, tier: 'verified_hit', scoutUrgencyScore: 70, scoutBonusBucks: 15 }, 53],
    ['… with one matching followed tag', { ...withBuild, playtestObjectives: ['x'], greenlightPitch: { voteCount: 5 }, tags: ['Action', 'Co-op'] }, { verifiedSessions: 5 }, 71, [follower(['action'])]],
    ['… with two matching followed tags', { ...withBuild, playtestObjectives: ['x'], greenlightPitch: { voteCount: 5 }, tags: ['Action', 'Co-op'] }, { verifiedSessions: 5 }, 85, [follower(['Action', 'CO-OP'])]],
    ['no build and 1 vote', { greenlightPitch: { voteCount: 1 } }, { verifiedSessions: 0, wouldPlayPercent: 92, pulseScore: 65, tier: 'rising_signal', scoutUrgencyScore: 75, scoutBonusBucks: 40 }, 63],
    ['a build enabled with no channels is no build', { packagedConfig: { enabled: true, executableRelativePath: '', channels: {} } }, { verifiedSessions: 0, wouldPlayPercent: 78, pulseScore: 51, scoutUrgencyScore: 75 }, 58],
    ['a build that is not enabled is no build', { packagedConfig: { ...withBuild.packagedConfig, enabled: false } }, { verifiedSessions: 0, wouldPlayPercent: 78 }, 58],
    ['a server record without tester figures', { proofOfPlay: { verifiedSessions: 10, wouldPlayPercent: 85, pulseScore: 70, tier: 'verified_hit' } }, { verifiedSessions: 10, wouldPlayPercent: 85, pulseScore: 70, tier: 'verified_hit', needsTesters: false, targetTesterQuota: 8, scoutUrgencyScore: 37, scoutBonusBucks: 0 }, 38],
    ['a server quota of 0 counts as 8', { proofOfPlay: { verifiedSessions: 2, wouldPlayPercent: 50, pulseScore: 30, tier: 'crucible', targetTesterQuota: 0 } }, { targetTesterQuota: 8, needsTesters: true, scoutUrgencyScore: 65, scoutBonusBucks: 30 }, 43],
    ['a server quota of 4 is kept', { proofOfPlay: { verifiedSessions: 2, wouldPlayPercent: 50, pulseScore: 30, tier: 'crucible', targetTesterQuota: 4 } }, { targetTesterQuota: 4, needsTesters: true, scoutUrgencyScore: 45, scoutBonusBucks: 15 }, 35],
    ['a server "needs testers" above the quota stays', { ...withBuild, proofOfPlay: { verifiedSessions: 12, wouldPlayPercent: 90, pulseScore: 80, tier: 'verified_hit', needsTesters: true } }, { needsTesters: true, scoutUrgencyScore: 35, scoutBonusBucks: 15 }, 38],
    ['a server bonus of 0 while testers are needed stays 0', { proofOfPlay: { verifiedSessions: 1, wouldPlayPercent: 60, pulseScore: 20, tier: 'crucible', scoutBonusBucks: 0 } }, { needsTesters: true, scoutBonusBucks: 0, scoutUrgencyScore: 70 }, 49],
    ['server pulse, tier and urgency are never recomputed', { proofOfPlay: { verifiedSessions: 0, wouldPlayPercent: 99, pulseScore: 5, tier: 'verified_hit', scoutUrgencyScore: 3, needsTesters: false } }, { pulseScore: 5, tier: 'verified_hit', scoutUrgencyScore: 3, needsTesters: false, scoutBonusBucks: 0 }, 64],
  ];

  it.each(cases)('%s', (_name, fields, figures, nextFest, catalogue = []) => {
    const app = title(fields);
    expect(computeProofOfPlay(app)).toMatchObject(figures);
    const match = computeNextFestMatch(app, buildTasteWeights(catalogue));
    expect(match.nextFestScore).toBe(nextFest);
    expect(match.pop).toEqual(computeProofOfPlay(app));
  });

  it('passes unknown keys of a server record through', () => {
    const pop = computeProofOfPlay(title({ proofOfPlay: { verifiedSessions: 9, wouldPlayPercent: 70, pulseScore: 60, tier: 'rising_signal', reviewedBy: 'lab' } }));
    expect(pop.reviewedBy).toBe('lab');
  });

  it('counts figures the web API left out as 0, never NaN', () => {
    const match = computeNextFestMatch(title({ proofOfPlay: { verifiedSessions: 3 } }), new Map());
    expect(match.nextFestScore).toBe(22);
  });
});

describe('buildTasteWeights', () => {
  it('weighs each tag of a followed title 2, case folded; unfollowed titles and missing tags add nothing', () => {
    const weights = buildTasteWeights([
      follower(['Action', 'Puzzle']),
      follower(['action']),
      follower(['ACTION', 'constructor']),
      title({ tags: ['Action', 'Racing'] }),
      title({ isFollowed: true, tags: undefined as unknown as string[] }),
    ]);
    expect(Object.fromEntries(weights)).toEqual({ action: 6, puzzle: 2, constructor: 2 });
  });

  it('matches tags in the title’s own spelling and order', () => {
    const match = computeNextFestMatch(title({ tags: ['Racing', 'Constructor', 'PUZZLE', 'toString'] }), buildTasteWeights([follower(['puzzle', 'constructor'])]));
    expect(match.matchingTags).toEqual(['Constructor', 'PUZZLE']);
    expect(match.hasTasteMatch).toBe(true);
  });
});
