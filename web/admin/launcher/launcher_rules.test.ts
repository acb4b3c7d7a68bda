import { describe, expect, it } from 'vitest';
import { parseBuildNumber, publishForm, releaseCount } from './launcher_rules';

describe('publishForm', () => {
  it('sends version, build number, notes and the file, in that order, the file always as tovren-launcher.exe', async () => {
    const file = new File(['MZ-bytes'], 'my-local-build (3).bin');
    const form = publishForm('0.2.0', 7, '', file);
    const parts = [...form.entries()];
    expect(parts.map(([name]) => name)).toEqual(['version', 'buildNumber', 'releaseNotes', 'file']);
    expect(parts.slice(0, 3).map(([, value]) => value)).toEqual(['0.2.0', '7', '']);
    const sent = parts[3][1] as File;
    expect(sent.name).toBe('tovren-launcher.exe');
    expect(await sent.text()).toBe('MZ-bytes');
  });
});

describe('build number and count texts', () => {
  it.each([
    ['5', 5],
    ['0', 1],
    ['', 1],
    ['x', 1],
  ])('build field %j gives %d', (text, expected) => expect(parseBuildNumber(text)).toBe(expected));

  it.each([
    [0, '0 Releases'],
    [1, '1 Release'],
    [2, '2 Releases'],
  ])('%d releases', (count, expected) => expect(releaseCount(count)).toBe(expected));
});
