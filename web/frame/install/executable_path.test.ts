import { describe, expect, it } from 'vitest';
import { installPathRefusal, launchPathRefusal } from './executable_path';

describe('the executable path at install', () => {
  it.each([
    ['Windows/Game.exe', true],
    ['bin/game.x86_64', true],
    ['Game.exe', true],
    ['./bin//game', true],
    ['bin\\..\\bin\\game', true],
    ['/bin/sh', false],
    ['\\\\server\\share\\game.exe', false],
    ['C:/Windows/System32/cmd.exe', false],
    ['c:game.exe', false],
    ['../../../../bin/sh', false],
    ['bin/../../other/game', false],
    ['..\\..\\bin\\sh', false],
    ['bin/', false],
    ['bin/..', false],
    ['.', false],
    ['', false],
    ['bin/ga\0me', false],
  ])('%j is allowed: %s', (path, allowed) => {
    expect(installPathRefusal(path)).toBe(allowed ? null : `Refused executable path "${path}": a title's executable must be a relative path inside its install folder.`);
  });
});

describe('the executable path at launch', () => {
  it.each([
    ['/games/vantrel', '/games/vantrel/Vantrel/Vantrel', true],
    ['/games/vantrel', '/games/vantrel/bin/../Vantrel', true],
    ['C:/TovrenGames/Games/vantrel', 'C:\\TovrenGames\\Games\\vantrel\\Windows\\Game.exe', true],
    ['/games/vantrel/', '/games//vantrel/game', true],
    ['/games/vantrel', '/bin/sh', false],
    ['/games/vantrel', '/games/vantrel/../../bin/sh', false],
    ['/games/vantrel', '/games/vantrel-evil/game', false],
    ['/games/vantrel', '/games/vantrel', false],
    ['/games/vantrel', 'games/vantrel/game', false],
    ['/games/vantrel', 'Vantrel', false],
  ])('in %s, %s is allowed: %s', (dir, path, allowed) => {
    expect(launchPathRefusal(dir, path)).toBe(allowed ? null : `Refused to launch "${path}": it leads outside the title's install folder "${dir}".`);
  });
});
