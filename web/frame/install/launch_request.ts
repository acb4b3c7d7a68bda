// The arguments of the launch command for an installed title, the same for every way a game is
// started: what to run and where, the title's default arguments, the player the local game
// server introduces to the game and, when joining someone's match, the session to join.
import type { CurrentUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { launchPathRefusal } from './executable_path';
import { launchTarget } from './install_dir';

export interface LaunchRequest {
  app: Pick<CatalogApp, 'id' | 'name' | 'packagedConfig'>;
  installDir: string;
  // The executable recorded at install time, which wins over the catalogue's relative path.
  installedExecutablePath: string | null | undefined;
  user: Pick<CurrentUser, 'id' | 'displayName' | 'email'> | null | undefined;
  sessionId?: string;
}

export type LaunchGameArgs = [
  executablePath: string,
  workingDir: string,
  extraArgs: string[],
  appId: string,
  userId: string | undefined,
  displayName: string | undefined,
  email: string | undefined,
  sessionId: string | undefined,
  // The launcher starts nothing that lies outside it.
  installDir: string,
];

// Throws the refusal when the executable leads out of the install folder.
export function launchGameArgs(request: LaunchRequest): LaunchGameArgs {
  const { app, user } = request;
  const target = launchTarget(request.installDir, request.installedExecutablePath, app.packagedConfig?.executableRelativePath, app.name);
  const refusal = launchPathRefusal(request.installDir, target.executablePath);
  if (refusal) throw new Error(refusal);
  return [target.executablePath, target.workingDir, app.packagedConfig?.defaultArgs ?? [], app.id, user?.id, user?.displayName, user?.email, request.sessionId, request.installDir];
}
