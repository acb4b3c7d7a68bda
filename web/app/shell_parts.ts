// What the shell hands its main view and its dialogs: the account whose views they are, the
// catalogue, navigation and the shell's own operations.
import type { Dispatch, SetStateAction } from 'react';
import type { CurrentUser } from '../frame/api/types';
import type { CatalogApp } from '../frame/catalog/types';
import type { RunningGames } from '../frame/install/running_games';
import type { AppLocalState, LauncherSettings } from '../frame/native/types';
import type { useShellPresence } from '../frame/presence/useShellPresence';
import type { NavState } from '../frame/shell/navigation';
import type { PackageState } from '../frame/title/usePackageState';
import type { Dialogs } from './useDialogs';
import type { VersionCheck } from './useVersionCheck';

export interface ShellParts {
  nav: NavState;
  setNav: Dispatch<SetStateAction<NavState>>;
  // The account whose views these are: none between a session's end and what follows it.
  currentUser: CurrentUser | null;
  // Every view is the account's own: another account (or none) gets new ones.
  accountKey: string;
  apps: CatalogApp[];
  appStates: Record<string, AppLocalState>;
  settings: LauncherSettings;
  presence: ReturnType<typeof useShellPresence>;
  runningGames: RunningGames;
  selectedApp: CatalogApp | null;
  selectedState: AppLocalState;
  packageState: PackageState;
  dialogs: Dialogs;
  version: VersionCheck;
  onSelectApp: (id: string) => void;
  onToggleFollow: (appId: string) => void;
  onOpenAiAssistant: (prompt?: string) => void;
  onUpdateAppState: (state: AppLocalState) => Promise<void>;
  onSaveSettings: (settings: LauncherSettings) => Promise<void>;
  onUpdateUser: (user: CurrentUser) => void;
  onRewardReceived: (bucks: number, newBalance: number) => void;
}
