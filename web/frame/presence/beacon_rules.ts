// Which match beacon of other players is announced, and the words of its notification.
import type { BountyClaim, MatchBeacon } from '../api/types';

export function beaconToAnnounce(beacons: MatchBeacon[], announced: ReadonlySet<string>): MatchBeacon | null {
  const first = beacons.find((beacon) => !beacon.isHost && !beacon.hasClaimed);
  if (!first || announced.has(first.id)) return null;
  return first;
}

export function beaconNotification(beacon: MatchBeacon): { title: string; body: string } {
  return {
    title: `🎮 Match Available: ${beacon.appName || beacon.appId}`,
    body: `${beacon.hostDisplayName} is looking for players! Join now to earn ${beacon.bountyBucks} Tovren Bucks!`,
  };
}

export interface RewardNotice {
  bucks: number;
  gameName: string;
}

export function rewardFromClaim(claim: BountyClaim, fallbackName?: string | null): RewardNotice {
  return { bucks: claim.bucksAwarded, gameName: claim.appName || fallbackName || 'Match' };
}
