import { describe, expect, it } from 'vitest';
import type { CurrentUser, LauncherRelease } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { isDevPrivileged, isMaintainerAccount, settingsToApply } from './shell_settings';
import { clampUiScale, scaleAfterKey, storedUiScale } from './ui_scale';
import { checkForUpdate, isNewerVersion } from './version_check';

const storage = (value: string | null) => ({ getItem: () => value, setItem: () => undefined, removeItem: () => undefined });

describe('isNewerVersion', () => {
  const cases: [string, string, boolean][] = [
    ['0.1.38', '0.1.36', true],
    ['0.1.38', '0.1.4', true],
    ['0.1.4', '0.1.38', false],
    ['1.0', '1.0.0', false],
    ['v1.2', '1.2.0', false],
    ['v2', '1.9.9', true],
    ['0.1.x', '0.1.0', false],
    ['0.1.1', '0.1.x', true],
    ['1.10', '1.9', true],
    ['0.2.0-beta', '0.1.99', true],
    ['V1.0', '0.9', false],
    ['1.0.0', '1.0.0', false],
  ];
  for (const [a, b, expected] of cases) {
    it(`${a} against ${b} is ${expected}`, () => expect(isNewerVersion(a, b)).toBe(expected));
  }
});

describe('checkForUpdate', () => {
  const release = (version: string) => ({ version }) as LauncherRelease;
  it.each([
    ['a newer release is offered', async () => release('0.1.39'), '0.1.39'],
    ['the same release is not', async () => release('0.1.38'), null],
    ['no release is not', async () => null, null],
    ['a failing query is not', async () => Promise.reject(new Error('down')), null],
  ])('%s', async (_name, latest, expected) => {
    const offered = await checkForUpdate('0.1.38', latest as () => Promise<LauncherRelease | null>);
    expect(offered?.version ?? null).toBe(expected);
  });
});

describe('UI scale', () => {
  it.each([
    ['150', 100],
    ['85', 85],
    ['135', 135],
    ['84', 100],
    ['110', 110],
    ['abc', 100],
    ['', 100],
    [null, 100],
  ])('stored %s starts at %s', (stored, expected) => expect(storedUiScale(storage(stored))).toBe(expected));

  it.each([
    [0, 100],
    [undefined, 100],
    [200, 135],
    [50, 85],
    [120, 120],
  ])('clamps %s to %s', (value, expected) => expect(clampUiScale(value)).toBe(expected));

  it.each([
    ['=', 100, 105],
    ['+', 130, 135],
    ['=', 135, 135],
    ['-', 100, 95],
    ['_', 85, 85],
    ['0', 120, 100],
    ['=', undefined, 105],
    ['a', 100, null],
    ['1', 100, null],
  ])('key %s at %s gives %s', (key, current, expected) => expect(scaleAfterKey(key, current)).toBe(expected));
});

describe('settingsToApply', () => {
  const user = (fields: Partial<CurrentUser>) => ({ id: 'u1', email: 'pat@studio.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 0, ...fields }) as CurrentUser;
  const stored = { p4Port: 'ssl:p4.test:1666', p4User: '', defaultInstallDir: '/games', theme: 'dark' };

  it.each([
    ['a list', [], null],
    ['null', null, null],
    ['an empty p4Port', { ...stored, p4Port: '' }, null],
  ])('is refused for %s', (_name, reply, expected) => expect(settingsToApply(reply, 100, null)).toBe(expected));

  it.each([
    ['empty user takes the display name', user({}), '', 'Pat', true],
    ['no display name takes the e-mail name', user({ displayName: '' }), '', 'pat', true],
    ['the maintainer Perforce user is replaced', user({}), 'Tovren maintainer', 'Pat', true],
    ['an own Perforce user stays', user({}), 'pat.p4', 'pat.p4', false],
    ['the maintainer keeps the stored user', user({ displayName: 'Tovren Maintainer' }), '', '', false],
    ['signed out nothing is defaulted', null, '', '', false],
  ])('%s', (_name, account, p4User, expected, save) => {
    const chosen = settingsToApply({ ...stored, p4User }, 100, account, 'tovren maintainer');
    expect(chosen?.settings.p4User).toBe(expected);
    expect(chosen?.save).toBe(save);
  });

  // After another account (or nobody) follows the one the rule wrote the name for.
  it.each([
    ['the previous account\'s name gives way to the new one\'s', user({ id: 'u2', displayName: 'Sam' }), 'Pat', 'Sam', true],
    ['signed out, the previous account\'s name is emptied', null, 'Pat', '', true],
    ['the maintainer after another account finds it emptied', user({ id: 'u2', displayName: 'Tovren Maintainer' }), 'Pat', '', true],
    ['an own Perforce user stays through the switch', user({ id: 'u2', displayName: 'Sam' }), 'pat.p4', 'pat.p4', false],
    ['the same account keeps its name', user({}), 'Pat', 'Pat', false],
  ])('%s', (_name, account, p4User, expected, save) => {
    const chosen = settingsToApply({ ...stored, p4User }, 100, account, 'tovren maintainer', user({}));
    expect(chosen?.settings.p4User).toBe(expected);
    expect(chosen?.save).toBe(save);
  });

  it('a previous maintainer\'s stored user is theirs, not a name the rule wrote', () => {
    const maintainer = user({ id: 'm', displayName: 'Tovren Maintainer' });
    expect(settingsToApply({ ...stored, p4User: 'Tovren Maintainer' }, 100, null, 'tovren maintainer', maintainer)?.settings.p4User).toBe('Tovren Maintainer');
  });

  it.each([
    [{ uiScale: 120 }, 110, 120],
    [{}, 110, 110],
    [{}, undefined, 100],
    [{ uiScale: 0 }, 95, 95],
  ])('keeps the scale %j with current %s as %s', (extra, current, expected) => {
    expect(settingsToApply({ ...stored, p4User: 'x', ...extra }, current, null)?.settings.uiScale).toBe(expected);
  });

  it('recognises the maintainer by e-mail or exact display name', () => {
    expect(isMaintainerAccount({ email: 'boss@tovren maintainer.test', displayName: '' }, 'tovren maintainer')).toBe(true);
    expect(isMaintainerAccount({ email: 'x@y.z', displayName: 'Tovren Maintainer' }, 'tovren maintainer')).toBe(true);
    expect(isMaintainerAccount({ email: 'x@y.z', displayName: 'Tovren Maintainer Jr' }, 'tovren maintainer')).toBe(false);
  });
});

describe('isDevPrivileged', () => {
  const user = (fields: Partial<CurrentUser>) => ({ id: 'u1', email: '', displayName: '', globalRole: 'user', projectAccess: {}, tovrenBucks: 0, ...fields }) as CurrentUser;
  const app = (fields: Partial<CatalogApp>) => ({ id: 'a', name: 'A', ...fields }) as CatalogApp;
  it.each([
    ['signed out', null, [], false],
    ['an admin', user({ globalRole: 'admin' }), [], true],
    ['a plain user', user({}), [app({})], false],
    ['a title admin', user({}), [app({ canAdmin: true })], true],
    ['a title owner', user({}), [app({ isOwner: true })], true],
    ['the owner id', user({}), [app({ ownerId: 'u1' })], true],
    ['another owner id', user({}), [app({ ownerId: 'u2' })], false],
    ['developer access', user({ projectAccess: { vantrel: 'developer' } }), [], true],
    ['playtester access', user({ projectAccess: { vantrel: 'playtester' } }), [], false],
  ])('%s', (_name, account, apps, expected) => expect(isDevPrivileged(account, apps)).toBe(expected));
});
