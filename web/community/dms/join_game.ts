// Joining a friend's game from an invite card or a friend's Join button: the session becomes
// the local game server's pending join, the installed build starts with it, and whatever goes
// wrong lands the player on the title's page, where they can install, update or launch it. A
// game that runs already is said so where the join was asked (`onRunning`): the title's page
// would only show the game running, without a word of the join.
import { launchInstalledTitle, type InstalledLaunchDeps } from '../../frame/install/launch_installed';
import type { CatalogApp } from '../../frame/catalog/types';
import { AlreadyRunning } from '../../frame/install/running_games';

export interface JoinGameDeps extends InstalledLaunchDeps {
  apps: CatalogApp[];
  setPendingJoin: (sessionId: string, appId: string) => Promise<unknown>;
  onSelectApp: (appId: string) => void;
  onRunning: (notice: string) => void;
  logger: Pick<Console, 'warn'>;
}

export async function handleJoinGame(appId: string, sessionId: string | undefined, deps: JoinGameDeps): Promise<void> {
  const app = deps.apps.find((entry) => entry.id === appId);
  if (!app) {
    deps.onSelectApp(appId);
    return;
  }
  if (sessionId) {
    // The game also gets the session on its command line, so the launch does not wait for this.
    void deps.setPendingJoin(sessionId, appId).catch((error: unknown) => deps.logger.warn('Could not set pending join:', error));
  }
  try {
    if (await launchInstalledTitle(app, sessionId || undefined, deps)) return;
  } catch (error) {
    if (error instanceof AlreadyRunning) {
      deps.onRunning(error.message);
      return;
    }
    deps.logger.warn('Could not directly launch game:', error);
  }
  deps.onSelectApp(appId);
}
