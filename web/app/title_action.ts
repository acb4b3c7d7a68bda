// The player's install, update or play button in the title header, from the package state of
// the title the shell shows.
import type { PrimaryAction } from '../frame/title/TitleHeader';
import type { PackageState } from '../frame/title/usePackageState';

export type TitlePackage = Pick<
  PackageState,
  'isInstalled' | 'isUpToDate' | 'isDownloading' | 'downloadProgress' | 'handleLaunchGame' | 'handleInstallOrUpdate' | 'currentChannel' | 'installedInfo' | 'hasPackaged' | 'isRunning' | 'runningNotice'
>;

// The package state itself, with the download counted only when it is this title's and the
// figures of the chosen channel and of the installed build.
export function titleAction(state: TitlePackage, appId: string): PrimaryAction {
  // A folder an install left half replaced offers the install again, never PLAY.
  const incomplete = state.installedInfo?.incomplete;
  return {
    ...state,
    isInstalled: state.isInstalled && !incomplete,
    isUpToDate: state.isUpToDate && !incomplete,
    installNotice: incomplete ? `The installed files are incomplete (${incomplete}). Install again to repair them.` : null,
    // A download started for another title stays with that title.
    isDownloading: state.isDownloading && state.downloadProgress?.appId === appId,
    onLaunch: () => void state.handleLaunchGame(),
    onInstallOrUpdate: () => void state.handleInstallOrUpdate(),
    sizeBytes: state.currentChannel?.sizeBytes,
    version: state.currentChannel?.version,
    installedVersion: state.installedInfo?.version,
  };
}
