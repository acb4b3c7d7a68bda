// Stand-in for the Launcher Releases tab: publishing the launcher's own builds.
import { StandInTab } from '../ui/StandInTab';
import type { LauncherTabState } from './useLauncherTab';

export interface LauncherTabProps {
  launcher: LauncherTabState;
}

export function LauncherTab({ launcher }: LauncherTabProps) {
  const count = launcher.releases.length;
  return <StandInTab title="Release History" testId="launcher-tab">{`${count} ${count === 1 ? 'Release' : 'Releases'}`}</StandInTab>;
}
