// Starting a title's installed build straight away, as a join from an invite, a friend's row
// or a match beacon does it: the build recorded in the title's install folder, the player's
// identity and, when joining someone, their session; then the player's activity says so.
import type { Activity, CurrentUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import type { InstalledGameInfo } from '../native/types';
import { folderInstall } from '../title/package_rules';
import { gamesFolder, titleInstallDir } from './install_dir';
import { launchGameArgs, type LaunchGameArgs } from './launch_request';
import { AlreadyRunning, type RunningGames } from './running_games';

export interface InstalledLaunchDeps {
  defaultInstallDir: string | null | undefined;
  currentUser: Pick<CurrentUser, 'id' | 'displayName' | 'email'> | null;
  getInstalled: (installDir: string) => Promise<InstalledGameInfo | null>;
  launchGame: (...args: LaunchGameArgs) => Promise<unknown>;
  onSetActivity: (activity: Activity) => void;
  // The titles running now: a title that runs is not started again.
  running?: Pick<RunningGames, 'launch'>;
}

// True when the game was started; false when the folder holds no installed build of this title
// (another title's counts as none, and so does one whose update stopped midway: its title page
// offers the install again instead). A refused
// launch, and one of a title whose game runs already, rejects, so each caller logs it in its
// own words and opens the title page instead (which shows the game running).
export async function launchInstalledTitle(
  app: Pick<CatalogApp, 'id' | 'name' | 'packagedConfig'>,
  sessionId: string | undefined,
  deps: InstalledLaunchDeps,
): Promise<boolean> {
  const installDir = titleInstallDir(gamesFolder(deps.defaultInstallDir), app.id);
  const record = folderInstall(await deps.getInstalled(installDir), app.id).installed;
  if (!record || record.incomplete) return false;
  const start = () => deps.launchGame(...launchGameArgs({ app, installDir, installedExecutablePath: record.executablePath, user: deps.currentUser, sessionId }));
  if (deps.running) {
    if ((await deps.running.launch(app.id, start)) === 'already-running') throw new AlreadyRunning(app.name);
  } else {
    await start();
  }
  const activity: Activity = { type: 'playing', text: `Playing ${app.name}`, appId: app.id };
  if (sessionId !== undefined) activity.sessionId = sessionId;
  deps.onSetActivity(activity);
  return true;
}
