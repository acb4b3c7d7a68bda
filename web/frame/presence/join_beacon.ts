// Answering another player's match beacon: the pending join reaches the local game server
// before the bounty claim and before the game starts, so a game that asks for it at start
// finds it.
import type { BountyClaim, CurrentUser, MatchBeacon } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { launchInstalledTitle, type InstalledLaunchDeps } from '../install/launch_installed';
import { rewardFromClaim, type RewardNotice } from './beacon_rules';

export interface JoinBeaconDeps extends InstalledLaunchDeps {
  apps: CatalogApp[];
  currentUser: CurrentUser | null;
  setPendingJoin: (sessionId: string, appId: string) => Promise<unknown>;
  claimMatchBounty: (beaconId: string) => Promise<BountyClaim>;
  showReward: (notice: RewardNotice) => void;
  setBalance: (newBalance: number) => void;
  clearBeacon: () => void;
  selectAppId: (appId: string) => void;
  openTitle: (appId: string) => void;
  logger: Pick<Console, 'warn' | 'log'>;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function joinMatchBeacon(beacon: MatchBeacon, deps: JoinBeaconDeps): Promise<void> {
  try {
    await deps.setPendingJoin(beacon.sessionId, beacon.appId);
  } catch (error) {
    deps.logger.warn('Failed to set pending join on local server:', error);
  }
  try {
    const claim = await deps.claimMatchBounty(beacon.id);
    deps.showReward(rewardFromClaim(claim, beacon.appName));
    if (deps.currentUser && typeof claim.newBalance === 'number') deps.setBalance(claim.newBalance);
  } catch (error) {
    deps.logger.log('Bounty claim notice:', messageOf(error));
  }
  deps.clearBeacon();

  const app = deps.apps.find((entry) => entry.id === beacon.appId);
  if (!app) {
    deps.selectAppId(beacon.appId);
    return;
  }
  try {
    if (await launchInstalledTitle(app, beacon.sessionId, deps)) return;
  } catch (error) {
    deps.logger.warn('Could not directly launch packaged game for beacon:', error);
  }
  deps.openTitle(app.id);
}
