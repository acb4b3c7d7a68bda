// Where a title is installed: one folder per title below the games folder. A title id is used
// as the folder name only when it is a plain name; any other id (slashes, dots, capitals,
// "..") is replaced by a name derived from its hash, so an id can never reach outside the
// games folder. That name holds an underscore, which no plain id can, so it is never another
// title's folder (and it is a valid folder name on Windows as well).
import { sha256Hex } from './sha256';

// The games folder the page shows and uses until the launcher's own settings arrive; the
// settings store supplies the real one.
export const DEFAULT_GAMES_DIR_TEXT = 'C:/TovrenGames/Games';

export const PLAIN_ID = /^[a-z0-9][a-z0-9-]*$/;

export function installFolderName(appId: string): string {
  if (PLAIN_ID.test(appId)) return appId;
  return `title_${sha256Hex(appId).slice(0, 16)}`;
}

// The games folder of the settings, or the default text when the setting is empty.
export function gamesFolder(defaultInstallDir: string | null | undefined): string {
  return typeof defaultInstallDir === 'string' && defaultInstallDir !== '' ? defaultInstallDir : DEFAULT_GAMES_DIR_TEXT;
}

export function titleInstallDir(gamesDir: string, appId: string): string {
  return `${gamesDir}/${installFolderName(appId)}`.replace(/\\/g, '/');
}

// What to start for an installed title and in which folder.
export interface LaunchTarget {
  executablePath: string;
  workingDir: string;
}

export function launchTarget(
  installDir: string,
  installedExecutablePath: string | null | undefined,
  executableRelativePath: string | null | undefined,
  titleName: string,
): LaunchTarget {
  const relative = executableRelativePath ? executableRelativePath : `${titleName}.exe`;
  const executablePath = installedExecutablePath ? installedExecutablePath : `${installDir}/${relative}`;
  const slashed = executablePath.replace(/\\/g, '/');
  const cut = slashed.lastIndexOf('/');
  return { executablePath, workingDir: cut >= 0 ? slashed.slice(0, cut) : installDir };
}
