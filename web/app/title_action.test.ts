import { describe, expect, it, vi } from 'vitest';
import type { ReleaseChannel } from '../frame/catalog/types';
import type { InstalledGameInfo, PackageProgressPayload } from '../frame/native/types';
import { primaryKind, type PrimaryKind } from '../frame/title/header_rules';
import { titleAction, type TitlePackage } from './title_action';

const APP = 'nebula';

const channel: ReleaseChannel = { version: '1.4.0', buildNumber: 14, downloadUrl: 'https://cdn.example/nebula.zip', sizeBytes: 52_428_800, releaseNotes: '', updatedAt: '2026-01-01' };
const installed: InstalledGameInfo = { appId: APP, channel: 'stable', version: '1.3.0', buildNumber: 13, installDir: '/games/nebula', executablePath: 'nebula', installedAt: '2026-01-01' };
const halfUpdated: InstalledGameInfo = { ...installed, incomplete: 'Installing version 1.4.0 did not finish: invalid Zip archive: CRC error' };
const progress = (appId: string, stage = 'downloading'): PackageProgressPayload => ({ appId, bytesDownloaded: 10, totalBytes: 100, stage, percentage: 10, error: null });

function pkg(fields: Partial<TitlePackage>): TitlePackage {
  return {
    isInstalled: false,
    isUpToDate: false,
    isDownloading: false,
    downloadProgress: null,
    handleLaunchGame: async () => undefined,
    handleInstallOrUpdate: async () => undefined,
    currentChannel: channel,
    installedInfo: null,
    hasPackaged: true,
    isRunning: false,
    runningNotice: null,
    ...fields,
  };
}

describe('titleAction', () => {
  // The title's state, and the button the header shows for it.
  const cases: [string, Partial<TitlePackage>, PrimaryKind][] = [
    ['not installed, with a package', {}, 'install'],
    ['not installed, nothing packaged', { hasPackaged: false, currentChannel: null }, 'none'],
    ['installed and up to date', { isInstalled: true, isUpToDate: true, installedInfo: installed }, 'play'],
    ['installed, an update available', { isInstalled: true, installedInfo: installed }, 'play-or-update'],
    ['installing this title', { isDownloading: true, downloadProgress: progress(APP) }, 'downloading'],
    ['extracting this title', { isDownloading: true, downloadProgress: progress(APP, 'extracting') }, 'downloading'],
    ['updating this title while its game runs', { isInstalled: true, installedInfo: installed, isRunning: true, isDownloading: true, downloadProgress: progress(APP) }, 'downloading'],
    ['installing another title', { isDownloading: true, downloadProgress: progress('other') }, 'install'],
    ['another title installing, this one up to date', { isInstalled: true, isUpToDate: true, isDownloading: true, downloadProgress: progress('other') }, 'play'],
    ['installing, no progress heard yet', { isDownloading: true }, 'install'],
    ['an earlier install of this title finished', { isInstalled: true, isUpToDate: true, downloadProgress: progress(APP, 'finished') }, 'play'],
    ['running, up to date', { isInstalled: true, isUpToDate: true, installedInfo: installed, isRunning: true, runningNotice: 'Nebula is running.' }, 'running'],
    ['running, an update available', { isInstalled: true, installedInfo: installed, isRunning: true }, 'running'],
    ['an update over this install stopped midway', { isInstalled: true, isUpToDate: true, installedInfo: halfUpdated }, 'install'],
    ['an update stopped midway, nothing packaged now', { isInstalled: true, installedInfo: halfUpdated, hasPackaged: false, currentChannel: null }, 'none'],
  ];

  it.each(cases)('%s', (_name, fields, kind) => {
    const action = titleAction(pkg(fields), APP);
    expect(primaryKind(action)).toBe(kind);
    expect(action.isDownloading).toBe(kind === 'downloading');
  });

  it('carries the channel, the installed build, the progress and the running notice', () => {
    const shown = progress(APP);
    const action = titleAction(pkg({ isInstalled: true, installedInfo: installed, isDownloading: true, downloadProgress: shown, isRunning: true, runningNotice: 'Nebula is running.' }), APP);
    expect(action).toMatchObject({ sizeBytes: 52_428_800, version: '1.4.0', installedVersion: '1.3.0', downloadProgress: shown, isRunning: true, runningNotice: 'Nebula is running.', hasPackaged: true });
  });

  it('says why an incomplete install is offered again, and only then', () => {
    expect(titleAction(pkg({ isInstalled: true, isUpToDate: true, installedInfo: halfUpdated }), APP).installNotice).toBe(
      'The installed files are incomplete (Installing version 1.4.0 did not finish: invalid Zip archive: CRC error). Install again to repair them.',
    );
    expect(titleAction(pkg({ isInstalled: true, isUpToDate: true, installedInfo: installed }), APP).installNotice).toBeNull();
  });

  it('leaves size and versions out when there is no channel and no install', () => {
    const action = titleAction(pkg({ currentChannel: null, hasPackaged: false }), APP);
    expect(action.sizeBytes).toBeUndefined();
    expect(action.version).toBeUndefined();
    expect(action.installedVersion).toBeUndefined();
  });

  it('starts the game or the install through the package state', () => {
    const handleLaunchGame = vi.fn(async () => undefined);
    const handleInstallOrUpdate = vi.fn(async () => undefined);
    const action = titleAction(pkg({ handleLaunchGame, handleInstallOrUpdate }), APP);
    action.onLaunch();
    expect(handleLaunchGame).toHaveBeenCalledTimes(1);
    expect(handleInstallOrUpdate).not.toHaveBeenCalled();
    action.onInstallOrUpdate();
    expect(handleInstallOrUpdate).toHaveBeenCalledTimes(1);
  });
});
