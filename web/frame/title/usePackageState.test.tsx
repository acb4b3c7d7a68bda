import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import type { InstalledGameInfo, LauncherSettings, PackageProgressPayload } from '../native/types';
import type { CurrentUser } from '../api/types';

const native = vi.hoisted(() => ({
  getInstalled: vi.fn(),
  downloadPackage: vi.fn(),
  launchGame: vi.fn(),
  progress: [] as ((payload: PackageProgressPayload) => void)[],
}));

vi.mock('../native/wrappers', () => ({
  nativePackages: { getInstalled: native.getInstalled, downloadPackage: native.downloadPackage, launchGame: native.launchGame },
}));
vi.mock('../native/bridge', () => ({
  listenNative: async (_event: string, handler: (payload: PackageProgressPayload) => void) => {
    native.progress.push(handler);
    return () => undefined;
  },
}));

const { usePackageState } = await import('./usePackageState');
const { InstallProgress } = await import('../install/install_progress');

const channel = (buildNumber: number, extra: Record<string, unknown> = {}) => ({
  version: `0.0.${buildNumber}`,
  buildNumber,
  downloadUrl: `http://127.0.0.1:9/b${buildNumber}.zip`,
  sizeBytes: 2048,
  releaseNotes: '',
  updatedAt: '',
  ...extra,
});
const vantrel = {
  id: 'vantrel',
  name: 'Vantrel',
  packagedConfig: { enabled: true, executableRelativePath: '', defaultArgs: ['--windowed'], channels: { playtest: channel(62, { sha256: 'ab'.repeat(32) }), release: channel(60) } },
} as unknown as CatalogApp;
const settings = { defaultInstallDir: '/games', p4Port: 'x', p4User: '', theme: 'dark' } as LauncherSettings;
const record = (buildNumber: number, executablePath = ''): InstalledGameInfo => ({
  appId: 'vantrel',
  channel: 'playtest',
  version: 'x',
  buildNumber,
  installDir: '/games/vantrel',
  executablePath,
  installedAt: '',
});
const user: CurrentUser = { id: 'u1', displayName: 'Pat', email: 'pat@x.test', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 };

// Each test has a page of its own: the record of installs is page-wide.
let installs = new InstallProgress();

function render(appState = { appId: 'vantrel' } as { appId: string; selectedChannel?: string }, app = vantrel) {
  const onUpdateAppState = vi.fn(async () => undefined);
  const onSetActivity = vi.fn();
  const hook = renderHook(() => usePackageState({ app, settings, appState, onUpdateAppState, currentUser: user, onSetActivity, installs }));
  return { hook, onUpdateAppState, onSetActivity };
}

beforeEach(() => {
  vi.clearAllMocks();
  native.progress.length = 0;
  native.getInstalled.mockResolvedValue(null);
  installs = new InstallProgress();
});

describe('usePackageState', () => {
  it('installs the chosen channel with its checksum into the title folder and records it', async () => {
    native.downloadPackage.mockResolvedValue(record(62));
    const { hook, onUpdateAppState } = render();
    await waitFor(() => expect(native.getInstalled).toHaveBeenCalledWith('/games/vantrel'));
    expect(hook.result.current.selectedChannelName).toBe('playtest');
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(native.downloadPackage).toHaveBeenCalledWith({
      appId: 'vantrel',
      channel: 'playtest',
      url: 'http://127.0.0.1:9/b62.zip',
      version: '0.0.62',
      buildNumber: 62,
      installDir: '/games/vantrel',
      executableRelPath: 'Vantrel.exe',
      sha256: 'ab'.repeat(32),
      sizeBytes: 2048,
    });
    expect(onUpdateAppState).toHaveBeenCalledWith({ appId: 'vantrel', installedVersion: '0.0.62', installedBuildNumber: 62, installPath: '/games/vantrel' });
    expect(onUpdateAppState).toHaveBeenCalledTimes(1);
    expect(hook.result.current).toMatchObject({ isInstalled: true, isUpToDate: true, isDownloading: false, launchError: null });
  });

  it('sends no checksum for a channel without one', async () => {
    native.downloadPackage.mockResolvedValue(record(60));
    const { hook } = render({ appId: 'vantrel', selectedChannel: 'release' });
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(native.downloadPackage.mock.calls[0][0]).toMatchObject({ channel: 'release', sha256: null });
  });

  it('shows a failed install verbatim and leaves the title state alone', async () => {
    native.downloadPackage.mockRejectedValue('Failed to download package: HTTP 404');
    const { hook, onUpdateAppState } = render();
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(hook.result.current.launchError).toBe('Failed to download package: HTTP 404');
    expect(hook.result.current.isDownloading).toBe(false);
    expect(onUpdateAppState).not.toHaveBeenCalled();
  });

  it('reads the folder again after a failed update, so an install left incomplete shows as such', async () => {
    native.getInstalled.mockResolvedValue(record(60));
    const { hook } = render();
    await waitFor(() => expect(hook.result.current.isInstalled).toBe(true));
    const halfUpdated = { ...record(60), incomplete: 'Installing version 0.0.62 did not finish: invalid Zip archive: CRC error' };
    native.getInstalled.mockResolvedValue(halfUpdated);
    native.downloadPackage.mockRejectedValue('invalid Zip archive: CRC error');
    await act(() => hook.result.current.handleInstallOrUpdate());
    await waitFor(() => expect(hook.result.current.installedInfo).toEqual(halfUpdated));
    expect(hook.result.current.launchError).toBe('invalid Zip archive: CRC error');
  });

  it.each([
    ['the installed record', record(62, '/games/vantrel/bin/Vantrel'), '/games/vantrel/bin/Vantrel', '/games/vantrel/bin'],
    ['the relative path without a record path', record(62, ''), '/games/vantrel/Vantrel.exe', '/games/vantrel'],
  ])('launches from %s', async (_name, installed, exe, cwd) => {
    native.getInstalled.mockResolvedValue(installed);
    native.launchGame.mockResolvedValue(4242);
    const { hook, onSetActivity } = render();
    await waitFor(() => expect(hook.result.current.isInstalled).toBe(true));
    await act(() => hook.result.current.handleLaunchGame());
    expect(native.launchGame).toHaveBeenCalledWith(exe, cwd, ['--windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', undefined, '/games/vantrel');
    expect(onSetActivity).toHaveBeenCalledWith({ type: 'playing', text: 'Playing Vantrel', appId: 'vantrel' });
  });

  // The executable path is the title owner's metadata; PLAY never runs anything outside the
  // title's folder, and the title page says why.
  it.each(['/bin/sh', '../../../bin/sh', 'C:\\Windows\\System32\\cmd.exe'])('refuses to install a title whose executable is %s', async (path) => {
    const app = { ...vantrel, packagedConfig: { ...vantrel.packagedConfig!, executableRelativePath: path } } as CatalogApp;
    const { hook } = render(undefined, app);
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(native.downloadPackage).not.toHaveBeenCalled();
    expect(hook.result.current).toMatchObject({ isDownloading: false, launchError: `Refused executable path "${path}": a title's executable must be a relative path inside its install folder.` });
  });

  it.each([
    ['a record outside the folder', '/bin/sh'],
    ['a bare record name, which would start in the launcher\'s folder', 'Vantrel'],
  ])('refuses to launch %s', async (_name, path) => {
    native.getInstalled.mockResolvedValue(record(62, path));
    const { hook, onSetActivity } = render();
    await waitFor(() => expect(hook.result.current.isInstalled).toBe(true));
    await act(() => hook.result.current.handleLaunchGame());
    expect(native.launchGame).not.toHaveBeenCalled();
    expect(hook.result.current.launchError).toBe(`Failed to launch game: Refused to launch "${path}": it leads outside the title's install folder "/games/vantrel".`);
    expect(onSetActivity).not.toHaveBeenCalled();
  });

  it('prefixes a failed launch and keeps the activity', async () => {
    native.getInstalled.mockResolvedValue(record(62));
    native.launchGame.mockRejectedValue('Failed to spawn game process: No such file or directory (os error 2)');
    const { hook, onSetActivity } = render();
    await waitFor(() => expect(hook.result.current.isInstalled).toBe(true));
    await act(() => hook.result.current.handleLaunchGame());
    expect(hook.result.current.launchError).toBe('Failed to launch game: Failed to spawn game process: No such file or directory (os error 2)');
    expect(onSetActivity).not.toHaveBeenCalled();
  });

  it('only build numbers decide whether the install is current', async () => {
    native.getInstalled.mockResolvedValue(record(60));
    const { hook } = render();
    await waitFor(() => expect(hook.result.current.isInstalled).toBe(true));
    expect(hook.result.current.isUpToDate).toBe(false);
    act(() => hook.result.current.setSelectedChannelName('release'));
    expect(hook.result.current.isUpToDate).toBe(true);
  });

  it('takes progress of its own title only and re-reads the folder when finished', async () => {
    const { hook } = render();
    await waitFor(() => expect(native.progress.length).toBe(1));
    const event = (appId: string, stage: string, percentage: number) => ({ appId, stage, percentage, bytesDownloaded: 1, totalBytes: 2, error: null });
    act(() => native.progress[0](event('sodrick', 'downloading', 40)));
    expect(hook.result.current.downloadProgress).toBeNull();
    act(() => native.progress[0](event('vantrel', 'extracting', 90)));
    expect(hook.result.current.downloadProgress?.percentage).toBe(90);
    native.getInstalled.mockResolvedValue(record(62));
    act(() => native.progress[0](event('vantrel', 'finished', 100)));
    await waitFor(() => expect(hook.result.current.isInstalled).toBe(true));
  });

  it('an install that ends after another title was selected leaves that title not installed', async () => {
    let finish: (value: InstalledGameInfo) => void = () => undefined;
    native.downloadPackage.mockReturnValue(new Promise<InstalledGameInfo>((resolve) => (finish = resolve)));
    const sodrick = { ...vantrel, id: 'sodrick', name: 'Sodrick' } as CatalogApp;
    const hook = renderHook(({ app }) => usePackageState({ app, settings, appState: { appId: app.id }, currentUser: user, installs }), {
      initialProps: { app: vantrel },
    });
    let install: Promise<void> = Promise.resolve();
    act(() => {
      install = hook.result.current.handleInstallOrUpdate();
    });
    hook.rerender({ app: sodrick });
    await waitFor(() => expect(native.getInstalled).toHaveBeenCalledWith('/games/sodrick'));
    await act(async () => {
      finish(record(62, '/games/vantrel/Vantrel.exe'));
      await install;
    });
    expect(hook.result.current).toMatchObject({ installDir: '/games/sodrick', installedInfo: null, isInstalled: false, isDownloading: false });
  });

  it('a title without channels chooses release and installs nothing', async () => {
    const bare = { id: 'mirelay', name: 'Mirelay', packagedConfig: { enabled: false, executableRelativePath: '', channels: {} } } as unknown as CatalogApp;
    const hook = renderHook(() => usePackageState({ app: bare, settings, appState: null, currentUser: null, installs }));
    expect(hook.result.current).toMatchObject({ selectedChannelName: 'release', currentChannel: null, hasPackaged: false });
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(native.downloadPackage).not.toHaveBeenCalled();
  });

  it('a second PLAY while the game runs starts no second copy and says why; the exit ends the running state', async () => {
    const { RunningGames } = await import('../install/running_games');
    const games = new RunningGames();
    native.getInstalled.mockResolvedValue(record(62, '/games/vantrel/Vantrel'));
    native.launchGame.mockResolvedValue(4242);
    const hook = renderHook(() => usePackageState({ app: vantrel, settings, appState: { appId: 'vantrel' }, currentUser: user, runningGames: games, installs }));
    await waitFor(() => expect(hook.result.current.isInstalled).toBe(true));
    await act(() => hook.result.current.handleLaunchGame());
    expect(hook.result.current).toMatchObject({ isRunning: true, runningNotice: 'Vantrel is already running. Close the game to start it again.' });
    await act(() => hook.result.current.handleLaunchGame());
    expect(native.launchGame).toHaveBeenCalledTimes(1);
    expect(hook.result.current.launchError).toBeNull();

    act(() => games.exited({ appId: 'vantrel', pid: 4242 }));
    expect(hook.result.current).toMatchObject({ isRunning: false, runningNotice: null });
    await act(() => hook.result.current.handleLaunchGame());
    expect(native.launchGame).toHaveBeenCalledTimes(2);
  });

  it('an install failure of one title is not shown on the next title\'s page', async () => {
    native.downloadPackage.mockRejectedValue('Failed to download package: HTTP 404');
    const other = { ...vantrel, id: 'sodrick', name: 'Sodrick' } as CatalogApp;
    const hook = renderHook(({ app }) => usePackageState({ app, settings, appState: { appId: app.id }, currentUser: user, installs }), { initialProps: { app: vantrel } });
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(hook.result.current.launchError).toBe('Failed to download package: HTTP 404');
    hook.rerender({ app: other });
    expect(hook.result.current.launchError).toBeNull();
    hook.rerender({ app: vantrel });
    expect(hook.result.current.launchError).toBe('Failed to download package: HTTP 404');
  });

  it('a page reloaded during an install shows it from the first progress heard, offers no second download, and records the install when it finishes', async () => {
    const { hook, onUpdateAppState } = render();
    await waitFor(() => expect(native.progress.length).toBe(1));
    expect(hook.result.current.isDownloading).toBe(false);
    act(() => native.progress[0]({ appId: 'vantrel', stage: 'downloading', percentage: 40, bytesDownloaded: 1258291, totalBytes: 3145728, error: null }));
    expect(hook.result.current).toMatchObject({ isDownloading: true, downloadProgress: { percentage: 40, totalBytes: 3145728 } });
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(native.downloadPackage).not.toHaveBeenCalled();
    native.getInstalled.mockResolvedValue(record(62));
    act(() => native.progress[0]({ appId: 'vantrel', stage: 'finished', percentage: 100, bytesDownloaded: 3145728, totalBytes: 3145728, error: null }));
    await waitFor(() => expect(hook.result.current).toMatchObject({ isDownloading: false, isInstalled: true, isUpToDate: true }));
    await waitFor(() => expect(onUpdateAppState).toHaveBeenCalledWith({ appId: 'vantrel', installedVersion: 'x', installedBuildNumber: 62, installPath: '/games/vantrel' }));
  });

  it('a second click while the download starts sends one download, and a second view of the title shows it', async () => {
    let finish: (value: InstalledGameInfo) => void = () => undefined;
    native.downloadPackage.mockReturnValue(new Promise<InstalledGameInfo>((resolve) => (finish = resolve)));
    const { hook } = render();
    const other = render().hook;
    let first: Promise<void> = Promise.resolve();
    await act(async () => {
      first = hook.result.current.handleInstallOrUpdate();
      await hook.result.current.handleInstallOrUpdate();
      await other.result.current.handleInstallOrUpdate();
    });
    await waitFor(() => expect(native.downloadPackage).toHaveBeenCalledTimes(1));
    expect(other.result.current).toMatchObject({ isDownloading: true, downloadProgress: { percentage: 0, totalBytes: 2048 } });
    await act(async () => {
      finish(record(62));
      await first;
    });
    expect([hook.result.current.isDownloading, other.result.current.isDownloading]).toEqual([false, false]);
  });

  it('the native refusal of a second install names the title and keeps showing the install that runs', async () => {
    native.downloadPackage.mockRejectedValue('vantrel is already being installed.');
    const { hook } = render();
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(hook.result.current).toMatchObject({ launchError: 'Vantrel is already being installed.', isDownloading: true });
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(native.downloadPackage).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(native.progress.length).toBe(1));
    act(() => native.progress[0]({ appId: 'vantrel', stage: 'finished', percentage: 100, bytesDownloaded: 1, totalBytes: 1, error: null }));
    expect(hook.result.current.isDownloading).toBe(false);
  });

  it('a folder whose installed.json names another title is no install of this one, and installing there is refused', async () => {
    native.getInstalled.mockResolvedValue({ ...record(62), appId: 'a/b' });
    const { hook } = render();
    await waitFor(() => expect(native.getInstalled).toHaveBeenCalled());
    await act(async () => undefined);
    expect(hook.result.current).toMatchObject({ isInstalled: false, installedInfo: null, hasPackaged: true });
    await act(() => hook.result.current.handleInstallOrUpdate());
    expect(native.downloadPackage).not.toHaveBeenCalled();
    expect(hook.result.current).toMatchObject({
      isDownloading: false,
      launchError: 'Cannot install Vantrel: its install folder "/games/vantrel" holds the install of another title ("a/b"), which is left as it is.',
    });
  });
});
