import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import { accessAssignments, adjustmentMessage, adjustmentReason, buildAccessMap, generateTemporaryPassword, matrixLevel, parseWholeNumber, roleLook } from './team_rules';

const app = (id: string) => ({ id, name: id }) as CatalogApp;
const APPS = [app('alpha'), app('beta'), app('gamma')];

describe('buildAccessMap', () => {
  it.each([
    ['a stored level wins', { globalRole: 'user', projectAccess: { alpha: 'developer' } }, { alpha: 'developer', beta: 'none', gamma: 'none' }],
    ['an administrator without entries has full access everywhere', { globalRole: 'admin', projectAccess: {} }, { alpha: 'admin', beta: 'admin', gamma: 'admin' }],
    ['an administrator keeps a stored lower level', { globalRole: 'admin', projectAccess: { beta: 'playtester' } }, { alpha: 'admin', beta: 'playtester', gamma: 'admin' }],
    ['an empty stored level counts as missing', { globalRole: 'user', projectAccess: { alpha: '' } }, { alpha: 'none', beta: 'none', gamma: 'none' }],
    ['absent projectAccess', { globalRole: 'playtester', projectAccess: undefined as unknown as Record<string, string> }, { alpha: 'none', beta: 'none', gamma: 'none' }],
  ])('%s', (_name, account, expected) => expect(buildAccessMap(account, APPS)).toEqual(expected));

  it('sends one assignment per title, "none" included', () => {
    const map = buildAccessMap({ globalRole: 'user', projectAccess: { beta: 'playtester' } }, APPS);
    expect(accessAssignments(map)).toEqual([
      { appId: 'alpha', accessLevel: 'none' },
      { appId: 'beta', accessLevel: 'playtester' },
      { appId: 'gamma', accessLevel: 'none' },
    ]);
  });

  it.each([
    ['an entry wins over the edited role', { alpha: 'playtester' }, 'admin', 'playtester'],
    ['a missing entry follows an edited administrator role', {}, 'admin', 'admin'],
    ['a missing entry is no access otherwise', {}, 'user', 'none'],
  ])('matrix level: %s', (_name, map, role, expected) => expect(matrixLevel(map, 'alpha', role)).toBe(expected));
});

describe('currency texts', () => {
  it.each([
    [1250, 250, 'Success! New balance: 1,250 XQ (+250)'],
    [400, -100, 'Success! New balance: 400 XQ (-100)'],
    [-50, -50, 'Success! New balance: -50 XQ (-50)'],
  ])('balance %d after %d', (balance, amount, expected) => expect(adjustmentMessage(balance, amount)).toBe(expected));

  it('an empty memo is sent as "Admin adjustment"; a blank one as it is', () => {
    expect(adjustmentReason('')).toBe('Admin adjustment');
    expect(adjustmentReason(' ')).toBe(' ');
  });

  it.each([
    ['250', 250],
    ['-100', -100],
    ['', 0],
    ['abc', 0],
  ])('amount field %j gives %d', (text, expected) => expect(parseWholeNumber(text)).toBe(expected));
});

describe('roleLook', () => {
  it.each([
    ['admin', 'Orvel Manager', 'red'],
    ['playtester', 'playtester', 'blue'],
    ['user', 'user', 'purple'],
    ['moderator', 'moderator', 'purple'],
  ])('%s', (role, badge, colour) => expect(roleLook(role)).toMatchObject({ badge, colour }));
});

describe('generateTemporaryPassword', () => {
  it('always has two capitalised words, a number from 1000 to 9999 and a final "!"', () => {
    for (let i = 0; i < 500; i++) {
      const match = /^([A-Z][a-z]+)-([A-Z][a-z]+)-(\d{4})!$/.exec(generateTemporaryPassword());
      expect(match).not.toBeNull();
      const digits = Number(match?.[3]);
      expect(digits).toBeGreaterThanOrEqual(1000);
      expect(digits).toBeLessThanOrEqual(9999);
    }
  });

  it('draws from the system generator, reaching both ends of the number range', () => {
    const fill = (value: number) => (values: Uint32Array<ArrayBuffer>) => void values.fill(value);
    expect(generateTemporaryPassword(fill(0))).toMatch(/-1000!$/);
    // The largest value below the unbiased limit lands on the last word and 9999.
    const limit = Math.floor(0x1_0000_0000 / 9000) * 9000;
    expect(generateTemporaryPassword(fill(limit - 1))).toMatch(/-9999!$/);
  });

  it('never falls back to Math.random', () => {
    const original = Math.random;
    Math.random = () => {
      throw new Error('Math.random used');
    };
    try {
      expect(generateTemporaryPassword()).toMatch(/!$/);
    } finally {
      Math.random = original;
    }
  });
});
