import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import { httpsHref } from '../ui/ExternalLink';
import {
  buildNumberFrom,
  channelLine,
  isZipName,
  newChannelName,
  STORAGE_QUOTA_BYTES,
  storageBar,
  summaryBytes,
  uploadPrefill,
  withoutChannel,
  withUploadedBuild,
} from './build_rules';

const GB = 1024 ** 3;
const channel = (version: string, buildNumber: number, releaseNotes = '') => ({ version, buildNumber, downloadUrl: 'https://dl/x.zip', sizeBytes: 10, releaseNotes, updatedAt: '2026-01-01T00:00:00.000Z' });
const title = (packagedConfig?: CatalogApp['packagedConfig']) => ({ id: 'vantrel', name: 'Vantrel', packagedConfig }) as CatalogApp;

describe('the storage bar', () => {
  it.each<[string, number, number, string]>([
    ['empty: never narrower than 1 %', 0, 1, 'green'],
    ['a few bytes', 1000, 1, 'green'],
    ['half', 5 * GB, 50, 'green'],
    ['exactly 70 % is still green', 0.7 * STORAGE_QUOTA_BYTES, 70, 'green'],
    ['7.5 GB is amber', 7.5 * GB, 75, 'amber'],
    ['exactly 90 % is still amber', 0.9 * STORAGE_QUOTA_BYTES, 90, 'amber'],
    ['9.5 GB is red', 9.5 * GB, 95, 'red'],
    ['over the quota: never wider than 100 %', 14 * GB, 100, 'red'],
  ])('%s', (_name, bytes, width, colour) => expect(storageBar(bytes)).toEqual({ widthPercent: width, colour }));

  it.each<[Record<string, unknown> | null, number]>([
    [null, 0],
    [{}, 0],
    [{ totalBytes: 'many' }, 0],
    [{ totalBytes: 1234 }, 1234],
  ])('a summary of %j holds %i bytes', (summary, bytes) => expect(summaryBytes(summary)).toBe(bytes));
});

describe('the upload dialog', () => {
  it.each<[string, CatalogApp, string, object]>([
    ['an existing channel continues its version and the next build', title({ enabled: true, executableRelativePath: 'Win/V.exe', channels: { release: channel('1.2.0', 7, 'Fixes') } }), 'release', { version: '1.2.0', buildNumber: 8, releaseNotes: 'Fixes', executablePath: 'Win/V.exe' }],
    ['a new channel starts at 1.0.0 and 1', title({ enabled: true, executableRelativePath: 'Win/V.exe', channels: { release: channel('1.2.0', 7) } }), 'nightly', { version: '1.0.0', buildNumber: 1, releaseNotes: '', executablePath: 'Win/V.exe' }],
    ['without an executable path the default is offered', title({ enabled: false, executableRelativePath: '', channels: {} }), 'release', { version: '1.0.0', buildNumber: 1, releaseNotes: '', executablePath: 'Windows/Game.exe' }],
    ['without a packaged setup', title(undefined), 'release', { version: '1.0.0', buildNumber: 1, releaseNotes: '', executablePath: 'Windows/Game.exe' }],
    ['a channel named like an object member is new', title({ enabled: true, executableRelativePath: 'a', channels: {} }), 'constructor', { version: '1.0.0', buildNumber: 1, releaseNotes: '', executablePath: 'a' }],
  ])('%s', (_name, app, name, expected) => expect(uploadPrefill(app, name)).toEqual(expected));

  it.each<[string | null, string | null]>([
    ['  Nightly ', 'nightly'],
    ['playtest', 'playtest'],
    ['   ', null],
    ['', null],
    [null, null],
  ])('the channel question answered %j opens %j', (answer, name) => expect(newChannelName(answer)).toBe(name));

  it.each<[string, boolean]>([
    ['build.zip', true],
    ['BUILD.ZIP', true],
    ['game.v2.Zip', true],
    ['build.rar', false],
    ['build.zip.exe', false],
    ['zip', false],
  ])('%s is an archive: %s', (name, ok) => expect(isZipName(name)).toBe(ok));

  it.each<[string, number]>([
    ['', 1],
    ['0', 1],
    ['abc', 1],
    ['7', 7],
    ['-3', -3],
  ])('build number text %j stores %i', (text, value) => expect(buildNumberFrom(text)).toBe(value));
});

describe('the title after an upload or a deletion', () => {
  const build = { version: '2.0.0', buildNumber: 3, releaseNotes: 'New', executablePath: 'Linux/Game', downloadUrl: 'https://dl/new.zip', sizeBytes: 99, updatedAt: '2026-10-01T10:00:00.000Z' };

  it('an upload switches the packaged setup on, takes the dialog path and replaces the channel', () => {
    const before = title({ enabled: false, executableRelativePath: 'Win/Old.exe', defaultArgs: ['--w'], channels: { release: channel('1.0.0', 1), playtest: channel('0.1.0', 4) } });
    const after = withUploadedBuild(before, 'release', build);
    expect(after.packagedConfig).toEqual({
      enabled: true,
      executableRelativePath: 'Linux/Game',
      defaultArgs: ['--w'],
      channels: {
        release: { version: '2.0.0', buildNumber: 3, downloadUrl: 'https://dl/new.zip', sizeBytes: 99, releaseNotes: 'New', updatedAt: '2026-10-01T10:00:00.000Z' },
        playtest: channel('0.1.0', 4),
      },
    });
    expect(before.packagedConfig?.channels.release.version).toBe('1.0.0');
  });

  it('an upload to a title without a packaged setup adds one', () => {
    expect(Object.keys(withUploadedBuild(title(undefined), 'nightly', build).packagedConfig?.channels ?? {})).toEqual(['nightly']);
  });

  it('a deletion removes the channel and keeps the rest of the setup', () => {
    const before = title({ enabled: true, executableRelativePath: 'Win/V.exe', channels: { release: channel('1.0.0', 1), playtest: channel('0.1.0', 4) } });
    expect(withoutChannel(before, 'release').packagedConfig).toEqual({ enabled: true, executableRelativePath: 'Win/V.exe', channels: { playtest: channel('0.1.0', 4) } });
    expect(Object.keys(before.packagedConfig?.channels ?? {})).toEqual(['release', 'playtest']);
  });

  it('a channel reads its version and build', () => expect(channelLine(channel('1.2.0', 7))).toBe('v1.2.0 (#7)'));
});

describe('download links', () => {
  it.each<[unknown, string | null]>([
    ['https://cdn.test/game.zip', 'https://cdn.test/game.zip'],
    ['http://cdn.test/game.zip', null],
    ['javascript:alert(1)', null],
    ['/files/game.zip', null],
    [undefined, null],
  ])('%j links to %j', (url, href) => expect(httpsHref(url)).toBe(href));
});
