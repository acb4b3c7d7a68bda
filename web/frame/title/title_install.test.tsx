// The title header as the shell wires it to the package state: what the player is offered while
// an install runs (heard after a reload) and for a folder holding another title's install.
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import type { LauncherSettings, PackageProgressPayload } from '../native/types';

const native = vi.hoisted(() => ({
  getInstalled: vi.fn(),
  downloadPackage: vi.fn(),
  progress: [] as ((payload: PackageProgressPayload) => void)[],
}));

vi.mock('../native/wrappers', () => ({
  nativePackages: { getInstalled: native.getInstalled, downloadPackage: native.downloadPackage, launchGame: vi.fn() },
}));
vi.mock('../native/bridge', () => ({
  listenNative: async (_event: string, handler: (payload: PackageProgressPayload) => void) => {
    native.progress.push(handler);
    return () => undefined;
  },
}));

const { usePackageState } = await import('./usePackageState');
const { TitleHeader } = await import('./TitleHeader');
const { InstallProgress } = await import('../install/install_progress');

const settings = { defaultInstallDir: '/games' } as LauncherSettings;
const titled = (id: string, name: string) =>
  ({
    id,
    name,
    tagline: '',
    tags: [],
    bannerUrl: '',
    packagedConfig: { enabled: true, executableRelativePath: 'bin/game', channels: { release: { version: '1.0.1', buildNumber: 11, downloadUrl: 'https://dl.test/g.zip', sizeBytes: 3 * 1024 * 1024, releaseNotes: '', updatedAt: '' } } },
  }) as unknown as CatalogApp;

function Title({ app, installs }: { app: CatalogApp; installs: InstanceType<typeof InstallProgress> }) {
  const pkg = usePackageState({ app, settings, appState: { appId: app.id }, currentUser: null, installs });
  return (
    <>
      <TitleHeader
        app={app}
        activeTab="packaged"
        onTabChange={() => undefined}
        primaryAction={{
          isInstalled: pkg.isInstalled,
          isUpToDate: pkg.isUpToDate,
          isDownloading: pkg.isDownloading && pkg.downloadProgress?.appId === app.id,
          downloadProgress: pkg.downloadProgress,
          onLaunch: () => undefined,
          onInstallOrUpdate: () => void pkg.handleInstallOrUpdate(),
          sizeBytes: pkg.currentChannel?.sizeBytes,
          version: pkg.currentChannel?.version,
          installedVersion: pkg.installedInfo?.version,
          hasPackaged: pkg.hasPackaged,
        }}
      />
      {pkg.launchError && <p data-testid="error">{pkg.launchError}</p>}
    </>
  );
}

const actions = () => screen.queryAllByRole('button').map((b) => b.textContent?.trim() ?? '').filter((t) => /Install|Play|PLAY|Update/.test(t));

beforeEach(() => {
  vi.clearAllMocks();
  native.progress.length = 0;
  native.getInstalled.mockResolvedValue(null);
});
afterEach(cleanup);

describe('the title header and the install', () => {
  it('after a reload during an install it shows the progress heard, never Install', async () => {
    render(<Title app={titled('vantrel', 'Vantrel')} installs={new InstallProgress()} />);
    await waitFor(() => expect(actions()).toEqual(['Install (3.0 MB)']));
    act(() => native.progress[0]({ appId: 'vantrel', stage: 'downloading', percentage: 41.6, bytesDownloaded: 1, totalBytes: 3, error: null }));
    expect(actions()).toEqual([]);
    expect(screen.getByRole('status').textContent).toContain('Downloading 42%');
    expect(native.downloadPackage).not.toHaveBeenCalled();
  });

  it('the title whose folder holds another title\'s install offers Install, not its Play and Update, and refuses to replace it', async () => {
    // The folder of "a/b" once had the name of this plain id.
    native.getInstalled.mockResolvedValue({ appId: 'a/b', channel: 'release', version: '1.0.0', buildNumber: 10, installDir: '/games/title-c14cddc033f64b9d', executablePath: '/games/title-c14cddc033f64b9d/bin/game', installedAt: '' });
    render(<Title app={titled('title-c14cddc033f64b9d', 'Plain')} installs={new InstallProgress()} />);
    await waitFor(() => expect(native.getInstalled).toHaveBeenCalledWith('/games/title-c14cddc033f64b9d'));
    await act(async () => undefined);
    expect(actions()).toEqual(['Install (3.0 MB)']);
    await act(async () => screen.getByRole('button', { name: /Install/ }).click());
    expect(native.downloadPackage).not.toHaveBeenCalled();
    expect(screen.getByTestId('error').textContent).toBe(
      'Cannot install Plain: its install folder "/games/title-c14cddc033f64b9d" holds the install of another title ("a/b"), which is left as it is.',
    );
    expect(actions()).toEqual(['Install (3.0 MB)']);
  });
});
