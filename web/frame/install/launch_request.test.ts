import { describe, expect, it } from 'vitest';
import { launchGameArgs, type LaunchGameArgs, type LaunchRequest } from './launch_request';

const vantrel: LaunchRequest['app'] = { id: 'vantrel', name: 'Vantrel', packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel.exe', defaultArgs: ['-windowed'], channels: {} } };
const bare: LaunchRequest['app'] = { id: 'peskwin', name: 'Peskwin' };
const pat = { id: 'u1', displayName: 'Pat', email: 'pat@x.test' };
const base: LaunchRequest = { app: vantrel, installDir: '/games/vantrel', installedExecutablePath: null, user: pat };

describe('launchGameArgs', () => {
  it.each<[string, Partial<LaunchRequest>, LaunchGameArgs]>([
    ['the catalogue path below the install folder', {}, ['/games/vantrel/Vantrel/Vantrel.exe', '/games/vantrel/Vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test']],
    ['the installed record over the catalogue', { installedExecutablePath: '/games/vantrel/bin/Vantrel' }, ['/games/vantrel/bin/Vantrel', '/games/vantrel/bin', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test']],
    ['a record path with backslashes keeps them, its folder is slashed', { installedExecutablePath: 'C:\\Games\\vantrel\\V.exe' }, ['C:\\Games\\vantrel\\V.exe', 'C:/Games/vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test']],
    ['a bare record name starts in the install folder', { installedExecutablePath: 'Vantrel' }, ['Vantrel', '/games/vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test']],
    ['a title without a packaged setup runs its name', { app: bare, installDir: '/games/peskwin' }, ['/games/peskwin/Peskwin.exe', '/games/peskwin', [], 'peskwin', 'u1', 'Pat', 'pat@x.test']],
    ['nobody signed in', { user: null }, ['/games/vantrel/Vantrel/Vantrel.exe', '/games/vantrel/Vantrel', ['-windowed'], 'vantrel', undefined, undefined, undefined]],
    ['a session to join', { sessionId: 'sess-9' }, ['/games/vantrel/Vantrel/Vantrel.exe', '/games/vantrel/Vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', 'sess-9']],
    ['an empty session is still sent', { sessionId: '' }, ['/games/vantrel/Vantrel/Vantrel.exe', '/games/vantrel/Vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', '']],
  ])('%s', (_name, change, expected) => {
    expect(launchGameArgs({ ...base, ...change })).toStrictEqual(expected);
  });
});
