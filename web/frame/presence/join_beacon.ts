// Answering another player's match beacon: the pending join reaches the local game server
// before the bounty claim and before the game starts, so a game that asks for it at start
// finds it.
import type { Activity, BountyClaim, CurrentUser, MatchBeacon } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { gamesFolder, titleInstallDir } from '../install/install_dir';
import { launchGameArgs, type LaunchGameArgs } from '../install/launch_request';
import type { InstalledGameInfo } from '../native/types';
import { installedRecord } from '../title/package_rules';
import { rewardFromClaim, type RewardNotice } from './beacon_rules';

export interface JoinBeaconDeps {
  apps: CatalogApp[];
  defaultInstallDir: string | null | undefined;
  currentUser: CurrentUser | null;
  setPendingJoin: (sessionId: string, appId: string) => Promise<unknown>;
  claimMatchBounty: (beaconId: string) => Promise<BountyClaim>;
  getInstalled: (installDir: string) => Promise<InstalledGameInfo | null>;
  launchGame: (...args: LaunchGameArgs) => Promise<unknown>;
  showReward: (notice: RewardNotice) => void;
  setBalance: (newBalance: number) => void;
  clearBeacon: () => void;
  selectAppId: (appId: string) => void;
  openTitle: (appId: string) => void;
  onSetActivity: (activity: Activity) => void;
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
  const installDir = titleInstallDir(gamesFolder(deps.defaultInstallDir), app.id);
  try {
    const record = installedRecord(await deps.getInstalled(installDir));
    if (record) {
      await deps.launchGame(...launchGameArgs({ app, installDir, installedExecutablePath: record.executablePath, user: deps.currentUser, sessionId: beacon.sessionId }));
      deps.onSetActivity({ type: 'playing', text: `Playing ${app.name}`, appId: app.id, sessionId: beacon.sessionId });
      return;
    }
  } catch (error) {
    deps.logger.warn('Could not directly launch packaged game for beacon:', error);
  }
  deps.openTitle(app.id);
}
