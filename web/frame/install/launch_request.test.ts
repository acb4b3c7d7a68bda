import { describe, expect, it } from 'vitest';
import { launchGameArgs, type LaunchGameArgs, type LaunchRequest } from './launch_request';

const vantrel: LaunchRequest['app'] = { id: 'vantrel', name: 'Vantrel', packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel.exe', defaultArgs: ['-windowed'], channels: {} } };
const bare: LaunchRequest['app'] = { id: 'peskwin', name: 'Peskwin' };
const pat = { id: 'u1', displayName: 'Pat', email: 'pat@x.test' };
const base: LaunchRequest = { app: vantrel, installDir: '/games/vantrel', installedExecutablePath: null, user: pat };

describe('launchGameArgs', () => {
  it.each<[string, Partial<LaunchRequest>, LaunchGameArgs]>([
    ['the catalogue path below the install folder', {}, ['/games/vantrel/Vantrel/Vantrel.exe', '/games/vantrel/Vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', undefined, '/games/vantrel']],
    ['the installed record over the catalogue', { installedExecutablePath: '/games/vantrel/bin/Vantrel' }, ['/games/vantrel/bin/Vantrel', '/games/vantrel/bin', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', undefined, '/games/vantrel']],
    ['a record path with backslashes keeps them, its folder is slashed', { installDir: 'C:/Games/vantrel', installedExecutablePath: 'C:\\Games\\vantrel\\V.exe' }, ['C:\\Games\\vantrel\\V.exe', 'C:/Games/vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', undefined, 'C:/Games/vantrel']],
    ['a title without a packaged setup runs its name', { app: bare, installDir: '/games/peskwin' }, ['/games/peskwin/Peskwin.exe', '/games/peskwin', [], 'peskwin', 'u1', 'Pat', 'pat@x.test', undefined, '/games/peskwin']],
    ['nobody signed in', { user: null }, ['/games/vantrel/Vantrel/Vantrel.exe', '/games/vantrel/Vantrel', ['-windowed'], 'vantrel', undefined, undefined, undefined, undefined, '/games/vantrel']],
    ['a session to join', { sessionId: 'sess-9' }, ['/games/vantrel/Vantrel/Vantrel.exe', '/games/vantrel/Vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', 'sess-9', '/games/vantrel']],
    ['an empty session is still sent', { sessionId: '' }, ['/games/vantrel/Vantrel/Vantrel.exe', '/games/vantrel/Vantrel', ['-windowed'], 'vantrel', 'u1', 'Pat', 'pat@x.test', '', '/games/vantrel']],
  ])('%s', (_name, change, expected) => {
    expect(launchGameArgs({ ...base, ...change })).toStrictEqual(expected);
  });

  // The title owner's metadata, or a record written before the check, never starts a program
  // outside the title's folder.
  it.each<[string, Partial<LaunchRequest>, string]>([
    ['a catalogue path that climbs out', { app: { ...vantrel, packagedConfig: { ...vantrel.packagedConfig!, executableRelativePath: '../../bin/sh' } } }, '/games/vantrel/../../bin/sh'],
    ['a recorded path elsewhere', { installedExecutablePath: '/bin/sh' }, '/bin/sh'],
    ['a bare recorded name, which would run from the launcher\'s folder', { installedExecutablePath: 'Vantrel' }, 'Vantrel'],
  ])('refuses %s', (_name, change, path) => {
    expect(() => launchGameArgs({ ...base, ...change })).toThrow(new Error(`Refused to launch "${path}": it leads outside the title's install folder "/games/vantrel".`));
  });
});
