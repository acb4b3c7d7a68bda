import { describe, expect, it } from 'vitest';
import type { CurrentUser, MatchBeacon } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import type { InstalledGameInfo } from '../native/types';
import { joinMatchBeacon, type JoinBeaconDeps } from './join_beacon';

const beacon = { id: 'b1', appId: 'vantrel', appName: 'Vantrel', sessionId: 'sess-9' } as MatchBeacon;
const vantrel = { id: 'vantrel', name: 'Vantrel', packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel.exe', defaultArgs: ['-x'], channels: {} } } as unknown as CatalogApp;
const user = { id: 'u1', displayName: 'Pat', email: 'pat@x.test' } as CurrentUser;

function harness(options: { installed?: InstalledGameInfo | null; apps?: CatalogApp[]; failPending?: boolean; failClaim?: boolean; failLaunch?: boolean } = {}) {
  const calls: string[] = [];
  const deps: JoinBeaconDeps = {
    apps: options.apps ?? [vantrel],
    defaultInstallDir: '',
    currentUser: user,
    setPendingJoin: async (session, app) => {
      calls.push(`pending ${session} ${app}`);
      if (options.failPending) throw new Error('no server');
    },
    claimMatchBounty: async (id) => {
      calls.push(`claim ${id}`);
      if (options.failClaim) throw new Error('Already claimed');
      return { bucksAwarded: 50, newBalance: 70 };
    },
    getInstalled: async (dir) => {
      calls.push(`installed ${dir}`);
      return options.installed ?? null;
    },
    launchGame: async (exe, cwd, args, appId, userId, name, email, session) => {
      calls.push(`launch ${exe} ${cwd} ${JSON.stringify(args)} ${appId} ${userId} ${name} ${email} ${session}`);
      if (options.failLaunch) throw new Error('spawn failed');
    },
    showReward: (notice) => calls.push(`reward ${notice.bucks} ${notice.gameName}`),
    setBalance: (balance) => calls.push(`balance ${balance}`),
    clearBeacon: () => calls.push('clear'),
    selectAppId: (id) => calls.push(`select ${id}`),
    openTitle: (id) => calls.push(`open ${id}`),
    onSetActivity: (activity) => calls.push(`activity ${activity.text} ${activity.sessionId}`),
    logger: { warn: () => undefined, log: () => undefined },
  };
  return { calls, deps };
}

const record = { appId: 'vantrel', buildNumber: 62, executablePath: 'C:/TovrenGames/Games/vantrel/Vantrel/Vantrel.exe' } as InstalledGameInfo;

describe('joinMatchBeacon', () => {
  it.each([
    [
      'an installed title launches with the session',
      { installed: record },
      [
        'pending sess-9 vantrel',
        'claim b1',
        'reward 50 Vantrel',
        'balance 70',
        'clear',
        'installed C:/TovrenGames/Games/vantrel',
        'launch C:/TovrenGames/Games/vantrel/Vantrel/Vantrel.exe C:/TovrenGames/Games/vantrel/Vantrel ["-x"] vantrel u1 Pat pat@x.test sess-9',
        'activity Playing Vantrel sess-9',
      ],
    ],
    ['a title that is not installed opens its page', { installed: null }, ['pending sess-9 vantrel', 'claim b1', 'reward 50 Vantrel', 'balance 70', 'clear', 'installed C:/TovrenGames/Games/vantrel', 'open vantrel']],
    ['an unknown title is only selected', { apps: [] }, ['pending sess-9 vantrel', 'claim b1', 'reward 50 Vantrel', 'balance 70', 'clear', 'select vantrel']],
    [
      'failures of the pending join and the claim do not stop the join',
      { failPending: true, failClaim: true, installed: null },
      ['pending sess-9 vantrel', 'claim b1', 'clear', 'installed C:/TovrenGames/Games/vantrel', 'open vantrel'],
    ],
    [
      'a title without default arguments launches with an empty list',
      { installed: record, apps: [{ ...vantrel, packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel.exe', channels: {} } } as CatalogApp] },
      [
        'pending sess-9 vantrel',
        'claim b1',
        'reward 50 Vantrel',
        'balance 70',
        'clear',
        'installed C:/TovrenGames/Games/vantrel',
        'launch C:/TovrenGames/Games/vantrel/Vantrel/Vantrel.exe C:/TovrenGames/Games/vantrel/Vantrel [] vantrel u1 Pat pat@x.test sess-9',
        'activity Playing Vantrel sess-9',
      ],
    ],
    [
      'a failed launch opens the title page',
      { installed: record, failLaunch: true },
      ['pending sess-9 vantrel', 'claim b1', 'reward 50 Vantrel', 'balance 70', 'clear', 'installed C:/TovrenGames/Games/vantrel', expect.stringMatching(/^launch /), 'open vantrel'],
    ],
  ])('%s', async (_name, options, expected) => {
    const { calls, deps } = harness(options);
    await joinMatchBeacon(beacon, deps);
    expect(calls).toEqual(expected);
  });
});
