import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { PLAIN_ID, gamesFolder, installFolderName, launchTarget, titleInstallDir } from './install_dir';
import { sha256Hex } from './sha256';

describe('sha256Hex', () => {
  it.each(['', 'abc', 'x'.repeat(55), 'x'.repeat(56), 'x'.repeat(64), 'ünïcödé ✓', '../../etc'])('matches the reference for %j', (text) => {
    expect(sha256Hex(text)).toBe(createHash('sha256').update(text, 'utf8').digest('hex'));
  });
});

describe('install folders', () => {
  const hashed = (id: string) => `title_${createHash('sha256').update(id, 'utf8').digest('hex').slice(0, 16)}`;

  it.each([
    ['vantrel', 'vantrel'],
    ['my-game-2', 'my-game-2'],
    ['9lives', '9lives'],
    ['-lead', hashed('-lead')],
    ['Vantrel', hashed('Vantrel')],
    ['..', hashed('..')],
    ['../escape', hashed('../escape')],
    ['a/b', hashed('a/b')],
    ['a\\b', hashed('a\\b')],
    ['', hashed('')],
    ['has space', hashed('has space')],
  ])('%j gets the folder %s', (id, folder) => {
    expect(installFolderName(id)).toBe(folder);
  });

  it('two ids that differ only in case never share a folder', () => {
    expect(installFolderName('Vantrel')).not.toBe(installFolderName('vantrel'));
  });

  // The folder of a non-plain id once had a plain form: the title "title-c14cddc033f64b9d" got
  // the folder of "a/b" and its Update replaced that install.
  it.each([
    ['a/b', 'title-c14cddc033f64b9d'],
    ['Vantrel', `title-${createHash('sha256').update('Vantrel').digest('hex').slice(0, 16)}`],
    ['..', `title-${createHash('sha256').update('..').digest('hex').slice(0, 16)}`],
  ])('%j never gets the folder of the plain id %j', (id, plain) => {
    expect(PLAIN_ID.test(plain)).toBe(true);
    expect(installFolderName(plain)).toBe(plain);
    expect(installFolderName(id)).not.toBe(installFolderName(plain));
  });

  it.each(['a/b', 'Vantrel', '..', '', '-lead', 'a_b', 'x.y', 'has space', 'ünï', 'A'.repeat(300)])(
    'the folder of %j is no plain id and a valid Windows file name',
    (id) => {
      const folder = installFolderName(id);
      expect(PLAIN_ID.test(folder)).toBe(false);
      expect(folder).toMatch(/^[A-Za-z0-9_-]{1,64}$/);
    },
  );

  it.each([
    ['/home/ada/.local/share/TovrenGames/Games', 'vantrel', '/home/ada/.local/share/TovrenGames/Games/vantrel'],
    ['C:\\TovrenGames\\Games', 'vantrel', 'C:/TovrenGames/Games/vantrel'],
  ])('%s + %s = %s', (games, id, dir) => {
    expect(titleInstallDir(games, id)).toBe(dir);
  });

  it('an empty games folder falls back to the default text', () => {
    expect([gamesFolder(''), gamesFolder(null), gamesFolder('/g')]).toEqual(['C:/TovrenGames/Games', 'C:/TovrenGames/Games', '/g']);
  });

  it.each([
    ['/g/v', '/g/v/Vantrel/Vantrel', 'Vantrel/Vantrel', 'Vantrel', '/g/v/Vantrel/Vantrel', '/g/v/Vantrel'],
    ['/g/v', null, 'Vantrel/Vantrel', 'Vantrel', '/g/v/Vantrel/Vantrel', '/g/v/Vantrel'],
    ['/g/v', null, '', 'Vantrel', '/g/v/Vantrel.exe', '/g/v'],
    ['/g/v', 'game', '', 'Vantrel', 'game', '/g/v'],
    ['/g/v', 'C:\\G\\v\\x.exe', '', 'V', 'C:\\G\\v\\x.exe', 'C:/G/v'],
  ])('launch target in %s of %j', (dir, installed, relative, name, executablePath, workingDir) => {
    expect(launchTarget(dir, installed, relative, name)).toEqual({ executablePath, workingDir });
  });
});
