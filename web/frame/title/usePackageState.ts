// Everything about one title's packaged build on this machine: the chosen channel, what is
// installed, the download with its progress, and the launch. The install under way lives in
// the page-wide record of installs, so that every view of a title, and the page after a
// reload, shows the same one.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Activity, CurrentUser } from '../api/types';
import type { CatalogApp, PackagedConfig, ReleaseChannel } from '../catalog/types';
import { gamesFolder, titleInstallDir } from '../install/install_dir';
import { installPathRefusal } from '../install/executable_path';
import { alreadyInstallingText, installProgress, isAlreadyInstalling, useInstallEntry, type InstallProgress } from '../install/install_progress';
import { launchGameArgs } from '../install/launch_request';
import { RunningGames, runningNotice, useRunningTitles, type LaunchOutcome } from '../install/running_games';
import { nativePackages } from '../native/wrappers';
import type { AppLocalState, InstalledGameInfo, LauncherSettings, PackageProgressPayload } from '../native/types';
import { messageOrFallback } from '../auth/auth_rules';
import { channelAfterChange, channelOf, folderInstall, foreignFolderText, initialChannelName } from './package_rules';

export interface PackageState {
  pkgConfig: PackagedConfig | null;
  channels: Record<string, ReleaseChannel>;
  channelNames: string[];
  selectedChannelName: string;
  setSelectedChannelName: (name: string) => void;
  currentChannel: ReleaseChannel | null;
  installedInfo: InstalledGameInfo | null;
  downloadProgress: PackageProgressPayload | null;
  isDownloading: boolean;
  launchError: string | null;
  isInstalled: boolean;
  isUpToDate: boolean;
  handleInstallOrUpdate: () => Promise<void>;
  handleLaunchGame: () => Promise<void>;
  // Starts the installed build (joining `sessionId` when given) unless the title's game runs;
  // a refused start rejects.
  startGame: (sessionId?: string) => Promise<LaunchOutcome>;
  // The title's game runs: PLAY starts no second copy, and this says why.
  isRunning: boolean;
  runningNotice: string | null;
  checkInstalled: () => Promise<void>;
  installDir: string;
  hasPackaged: boolean;
}

export interface PackageStateInputs {
  app: CatalogApp | null;
  settings: LauncherSettings;
  appState: AppLocalState | null;
  onUpdateAppState?: (state: AppLocalState) => Promise<void> | void;
  currentUser: CurrentUser | null;
  onSetActivity?: (activity: Activity | null) => void;
  // The shell's record of running games; without one every start goes ahead.
  runningGames?: RunningGames;
  // The record of installs under way; the page's own when not given.
  installs?: InstallProgress;
}

const EMPTY_CHANNELS: Record<string, ReleaseChannel> = {};

function errorText(error: unknown): string {
  return messageOrFallback(error, String(error));
}

export function usePackageState({ app, settings, appState, onUpdateAppState, currentUser, onSetActivity, runningGames, installs = installProgress }: PackageStateInputs): PackageState {
  const [ownGames] = useState(() => new RunningGames());
  const games = runningGames ?? ownGames;
  const running = useRunningTitles(games);
  const pkgConfig = app?.packagedConfig ?? null;
  const channels = pkgConfig?.channels && typeof pkgConfig.channels === 'object' ? pkgConfig.channels : EMPTY_CHANNELS;
  const channelNames = useMemo(() => Object.keys(channels), [channels]);
  const savedChannel = appState?.selectedChannel ?? null;
  const [selectedChannelName, setChosen] = useState(() => initialChannelName(channelNames, savedChannel));
  const [installedInfo, setInstalledInfo] = useState<InstalledGameInfo | null>(null);
  // An install or launch failure is its title's: the shell keeps one state for whichever title
  // is selected, and another title's page must not show it.
  const [failure, setFailure] = useState<{ appId: string; text: string } | null>(null);

  const appId = app?.id ?? null;
  const install = useInstallEntry(installs, appId);
  const downloadProgress = install.progress;
  const installDir = app ? titleInstallDir(gamesFolder(settings.defaultInstallDir), app.id) : '';

  useEffect(() => {
    setChosen((chosen) => channelAfterChange(channelNames, savedChannel, chosen));
    // Follows the title and its saved choice, not every new channel object of a reload.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [appId, savedChannel]);

  const currentChannel = channelOf(channels, selectedChannelName);

  // Reads of an older folder that answer late must not overwrite the current folder's record.
  const installDirRef = useRef(installDir);
  installDirRef.current = installDir;
  const appIdRef = useRef(appId);
  appIdRef.current = appId;
  const readFolder = useCallback(async (): Promise<InstalledGameInfo | null> => {
    const folder = installDirRef.current;
    const id = appIdRef.current;
    if (!folder || id === null) {
      setInstalledInfo(null);
      return null;
    }
    let record: InstalledGameInfo | null = null;
    try {
      record = folderInstall(await nativePackages.getInstalled(folder), id).installed;
    } catch {
      record = null;
    }
    if (installDirRef.current !== folder) return null;
    setInstalledInfo(record);
    return record;
  }, []);
  const checkInstalled = useCallback(async () => {
    await readFolder();
  }, [readFolder]);

  useEffect(() => {
    setInstalledInfo(null);
    void checkInstalled();
  }, [installDir, checkInstalled]);

  // A finished install, whoever started it, is read from its folder; one this view did not
  // start (the page before a reload did) is recorded in the title's state here.
  const startedHere = useRef<string | null>(null);
  const stateRef = useRef({ appState, onUpdateAppState });
  stateRef.current = { appState, onUpdateAppState };
  useEffect(() => {
    if (downloadProgress?.stage !== 'finished' || downloadProgress.appId !== appIdRef.current) return;
    const id = downloadProgress.appId;
    void readFolder().then((record) => {
      const { appState: state, onUpdateAppState: store } = stateRef.current;
      if (!record || startedHere.current === id || !state || state.appId !== id || !store || state.installedBuildNumber === record.buildNumber) return;
      void Promise.resolve(store({ ...state, installedVersion: record.version, installedBuildNumber: record.buildNumber, installPath: record.installDir })).catch(() => undefined);
    });
  }, [downloadProgress, readFolder]);

  const setSelectedChannelName = useCallback(
    (name: string) => {
      setChosen(name);
      if (appState && onUpdateAppState) void Promise.resolve(onUpdateAppState({ ...appState, selectedChannel: name })).catch(() => undefined);
    },
    [appState, onUpdateAppState],
  );

  const handleInstallOrUpdate = useCallback(async () => {
    if (!app || !currentChannel) return;
    const executableRelPath = app.packagedConfig?.executableRelativePath || `${app.name}.exe`;
    const refused = installPathRefusal(executableRelPath);
    if (refused) {
      setFailure({ appId: app.id, text: refused });
      return;
    }
    const first: PackageProgressPayload = { appId: app.id, bytesDownloaded: 0, totalBytes: currentChannel.sizeBytes, stage: 'downloading', percentage: 0, error: null };
    // A second click, or an install of this title heard of, starts nothing.
    if (!installs.begin(app.id, first)) return;
    startedHere.current = app.id;
    setFailure(null);
    let runsElsewhere = false;
    try {
      // Another title's install in this folder is left alone.
      const held = folderInstall(await nativePackages.getInstalled(installDir).catch(() => null), app.id);
      if (held.otherTitle !== null) {
        setFailure({ appId: app.id, text: foreignFolderText(app.name, installDir, held.otherTitle) });
        return;
      }
      const record = await nativePackages.downloadPackage({
        appId: app.id,
        channel: selectedChannelName,
        url: currentChannel.downloadUrl,
        version: currentChannel.version,
        buildNumber: currentChannel.buildNumber,
        installDir,
        executableRelPath,
        sha256: typeof currentChannel.sha256 === 'string' && currentChannel.sha256 !== '' ? currentChannel.sha256 : null,
        sizeBytes: currentChannel.sizeBytes,
      });
      // The shell's state may hold another title by now: its folder's record is not this one.
      if (installDirRef.current === installDir) setInstalledInfo(record);
      if (appState && onUpdateAppState) {
        await Promise.resolve(
          onUpdateAppState({ ...appState, installedVersion: currentChannel.version, installedBuildNumber: currentChannel.buildNumber, installPath: installDir }),
        ).catch(() => undefined);
      }
    } catch (error) {
      runsElsewhere = isAlreadyInstalling(error);
      setFailure({ appId: app.id, text: runsElsewhere ? alreadyInstallingText(app.name) : errorText(error) });
      // An update that stopped midway leaves a record that says so: the title shows it at once.
      if (!runsElsewhere) void readFolder();
    } finally {
      if (startedHere.current === app.id) startedHere.current = null;
      if (runsElsewhere) installs.runsElsewhere(app.id);
      else installs.end(app.id);
    }
  }, [app, currentChannel, selectedChannelName, installDir, appState, onUpdateAppState, installs, readFolder]);

  const startGame = useCallback(
    async (sessionId?: string): Promise<LaunchOutcome> => {
      if (!app) return 'already-running';
      const outcome = await games.launch(app.id, () =>
        nativePackages.launchGame(...launchGameArgs({ app, installDir, installedExecutablePath: installedInfo?.executablePath, user: currentUser, sessionId })),
      );
      if (outcome === 'started') onSetActivity?.(sessionId ? { type: 'playing', text: `Playing ${app.name}`, appId: app.id, sessionId } : { type: 'playing', text: `Playing ${app.name}`, appId: app.id });
      return outcome;
    },
    [app, games, installDir, installedInfo, currentUser, onSetActivity],
  );

  // While the game runs the button says so, and a click starts nothing.
  const handleLaunchGame = useCallback(async () => {
    if (!app) return;
    setFailure(null);
    try {
      await startGame();
    } catch (error) {
      setFailure({ appId: app.id, text: `Failed to launch game: ${errorText(error)}` });
    }
  }, [app, startGame]);

  const isInstalled = installedInfo != null;
  const isUpToDate = isInstalled && currentChannel != null && installedInfo.buildNumber === currentChannel.buildNumber;
  const hasPackaged = Boolean(pkgConfig?.enabled) && channelNames.length > 0;

  return {
    pkgConfig,
    channels,
    channelNames,
    selectedChannelName,
    setSelectedChannelName,
    currentChannel,
    installedInfo,
    downloadProgress,
    isDownloading: install.installing,
    launchError: failure && failure.appId === appId ? failure.text : null,
    isInstalled,
    isUpToDate,
    handleInstallOrUpdate,
    handleLaunchGame,
    startGame,
    isRunning: app !== null && running.has(app.id),
    runningNotice: app !== null && running.has(app.id) ? runningNotice(app.name) : null,
    checkInstalled,
    installDir,
    hasPackaged,
  };
}
