import { describe, expect, it, vi } from 'vitest';
import type { InstalledGameInfo } from '../native/types';
import { launchInstalledTitle } from './launch_installed';

const app = { id: 'vantrel', name: 'Vantrel', packagedConfig: { enabled: true, executableRelativePath: 'bin/vantrel', channels: {} } } as never;
const record = (appId: string): InstalledGameInfo => ({ appId, channel: 'release', version: '1', buildNumber: 1, installDir: '/g/vantrel', executablePath: '/g/vantrel/bin/vantrel', installedAt: '' });

describe('starting an installed title for a join', () => {
  it.each([
    ['its own install', record('vantrel'), true],
    ['no install', null, false],
    ['another title\'s install in its folder', record('a/b'), false],
    ['an install whose update stopped midway', { ...record('vantrel'), incomplete: 'Installing version 2 did not finish.' }, false],
  ])('with %s', async (_name, installed, started) => {
    const launchGame = vi.fn(async () => 4242);
    const onSetActivity = vi.fn();
    const result = await launchInstalledTitle(app, 's1', { defaultInstallDir: '/g', currentUser: null, getInstalled: async () => installed, launchGame, onSetActivity });
    expect(result).toBe(started);
    expect(launchGame).toHaveBeenCalledTimes(started ? 1 : 0);
    expect(onSetActivity).toHaveBeenCalledTimes(started ? 1 : 0);
  });
});
