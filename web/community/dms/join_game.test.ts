import { describe, expect, it, vi } from 'vitest';
import type { Activity, CurrentUser } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import type { InstalledGameInfo } from '../../frame/native/types';
import { handleJoinGame, type JoinGameDeps } from './join_game';
import { RunningGames } from '../../frame/install/running_games';

const vantrel = { id: 'vantrel', name: 'Vantrel', packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel', defaultArgs: ['--windowed'], channels: {} } } as unknown as CatalogApp;
const pat = { id: 'u1', displayName: 'Pat', email: 'pat@x.test' } as CurrentUser;
const installed = (executablePath: string) => ({ appId: 'vantrel', buildNumber: 3, executablePath }) as InstalledGameInfo;

function deps(overrides: Partial<JoinGameDeps> = {}) {
  const calls: string[] = [];
  const base: JoinGameDeps = {
    apps: [vantrel],
    defaultInstallDir: 'D:\\Games',
    currentUser: pat,
    setPendingJoin: vi.fn(async (sessionId: string, appId: string) => void calls.push(`pending ${sessionId} ${appId}`)),
    getInstalled: vi.fn(async () => installed('D:/Games/vantrel/bin/Vantrel')),
    launchGame: vi.fn(async () => 42),
    onSetActivity: vi.fn((activity: Activity) => void calls.push(`activity ${JSON.stringify(activity)}`)),
    onSelectApp: vi.fn((appId: string) => void calls.push(`select ${appId}`)),
    onRunning: vi.fn((notice: string) => void calls.push(`running: ${notice}`)),
    logger: { warn: vi.fn() },
    ...overrides,
  };
  return { deps: base, calls };
}

describe('joining a game from an invite or a friend', () => {
  it('hands the session to the game server and starts the installed build with it', async () => {
    const { deps: d, calls } = deps();
    await handleJoinGame('vantrel', 's-42', d);
    expect(d.getInstalled).toHaveBeenCalledWith('D:/Games/vantrel');
    expect(d.launchGame).toHaveBeenCalledWith('D:/Games/vantrel/bin/Vantrel', 'D:/Games/vantrel/bin', ['--windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', 's-42', 'D:/Games/vantrel');
    expect(calls).toEqual(['pending s-42 vantrel', 'activity {"type":"playing","text":"Playing Vantrel","appId":"vantrel","sessionId":"s-42"}']);
  });

  it('without a session sets no pending join and launches without one', async () => {
    const { deps: d, calls } = deps({ defaultInstallDir: '', getInstalled: vi.fn(async () => installed('C:/TovrenGames/Games/vantrel/bin/Vantrel')) });
    await handleJoinGame('vantrel', undefined, d);
    expect(d.setPendingJoin).not.toHaveBeenCalled();
    expect(d.getInstalled).toHaveBeenCalledWith('C:/TovrenGames/Games/vantrel');
    expect(d.launchGame).toHaveBeenCalledWith(
      'C:/TovrenGames/Games/vantrel/bin/Vantrel',
      'C:/TovrenGames/Games/vantrel/bin',
      ['--windowed'],
      'vantrel',
      'u1',
      'Pat',
      'pat@x.test',
      undefined,
      'C:/TovrenGames/Games/vantrel',
    );
    expect(calls).toEqual(['activity {"type":"playing","text":"Playing Vantrel","appId":"vantrel"}']);
  });

  it.each<[string, Partial<JoinGameDeps>, string | null]>([
    ['a title missing from the catalogue only selects its id', { apps: [] }, null],
    ['no installed build opens the title page', { getInstalled: vi.fn(async () => null) }, null],
    ['a refused launch is logged and opens the title page', { launchGame: vi.fn(async () => Promise.reject(new Error('Executable not found at: x'))) }, 'Could not directly launch game:'],
    ['no answer from the native side is logged and opens the title page', { getInstalled: vi.fn(async () => Promise.reject(new Error('gone'))) }, 'Could not directly launch game:'],
  ])('%s', async (_name, overrides, logged) => {
    const { deps: d } = deps(overrides);
    await handleJoinGame('vantrel', 's-42', d);
    expect(d.onSelectApp).toHaveBeenCalledWith('vantrel');
    expect(d.onSetActivity).not.toHaveBeenCalled();
    if (logged) expect(d.logger.warn).toHaveBeenCalledWith(logged, expect.any(Error));
  });

  it('a game that runs already is said so where the join was asked, and neither starts again nor opens the title', async () => {
    const running = new RunningGames();
    await running.launch('vantrel', async () => 7);
    const { deps: d, calls } = deps({ running });
    await handleJoinGame('vantrel', 's-42', d);
    expect(d.launchGame).not.toHaveBeenCalled();
    expect(calls).toEqual(['pending s-42 vantrel', 'running: Vantrel is already running. Close the game to start it again.']);
  });

  it('a failed pending join is logged and the game still starts', async () => {
    const { deps: d } = deps({ setPendingJoin: vi.fn(async () => Promise.reject(new Error('no server'))) });
    await handleJoinGame('vantrel', 's-42', d);
    await vi.waitFor(() => expect(d.logger.warn).toHaveBeenCalledWith('Could not set pending join:', expect.any(Error)));
    expect(d.launchGame).toHaveBeenCalled();
    expect(d.onSelectApp).not.toHaveBeenCalled();
  });
});
