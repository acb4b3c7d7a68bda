import { describe, expect, it } from 'vitest';
import type { FriendsReply } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { bannerUse, expectedBannerAspect, formatBytes, isCompact, primaryKind, shownTags, tagBadge } from './header_rules';
import { installedRecord, channelAfterChange, formatDownloadSize, friendsPlaying, initialChannelName, installStatus, screenshotList, testingObjectives } from './package_rules';

describe('the banner picture', () => {
  it.each([
    ['a 1280-pixel window at 100 %', 1280, 16, 'bannerBand'],
    ['the narrowest window at 100 %', 1024, 16, 'banner'],
    ['a 1280-pixel window at 135 %', 1280, 21.6, 'banner'],
    ['a wide screen at 135 %', 1920, 21.6, 'bannerBand'],
  ] as const)('%s', (_name, width, rem, use) => expect(bannerUse(expectedBannerAspect(width, rem))).toBe(use));

  it.each([
    [3.2, 'bannerBand'],
    [3.19, 'banner'],
    [Number.NaN, 'banner'],
    [Number.POSITIVE_INFINITY, 'banner'],
  ] as const)('a box of aspect %s shows the %s picture', (aspect, use) => expect(bannerUse(aspect)).toBe(use));

  it('is the box of the main area less its scroll bar by 18rem', () => {
    expect(expectedBannerAspect(1280, 16)).toBeCloseTo(986 / 288);
  });
});

describe('size texts', () => {
  it.each([
    [0, '0 B', ''],
    [undefined, '0 B', ''],
    [-5, '0 B', ''],
    [512, '512.0 B', '512.0 B'],
    [1024, '1.0 KB', '1.0 KB'],
    [1536, '1.5 KB', '1.5 KB'],
    [5368709120, '5.0 GB', '5.0 GB'],
    [1024 ** 4, '1.0 TB', '1024.0 GB'],
    [1024 ** 5 * 3, '3072.0 TB', '3145728.0 GB'],
  ])('%s bytes: view %s, header %s', (bytes, view, header) => {
    expect(formatDownloadSize(bytes)).toBe(view);
    expect(formatBytes(bytes)).toBe(header);
  });
});

describe('channel choice', () => {
  it.each([
    [[], null, 'release'],
    [['release', 'playtest'], null, 'release'],
    [['release', 'playtest'], 'playtest', 'playtest'],
    [['release', 'playtest'], 'gone', 'release'],
  ])('channels %j with saved %s start on %s', (names, saved, expected) => expect(initialChannelName(names, saved)).toBe(expected));

  it.each([
    [['a', 'b'], 'b', 'a', 'b'],
    [['a', 'b'], 'gone', 'x', 'a'],
    [['a', 'b'], null, 'b', 'b'],
    [[], null, 'release', 'release'],
  ])('channels %j, saved %s, chosen %s → %s', (names, saved, chosen, expected) => expect(channelAfterChange(names, saved, chosen)).toBe(expected));
});

describe('install status', () => {
  it.each([
    [false, false, 'Not Installed Locally'],
    [true, true, 'Installed & Up to Date'],
    [true, false, 'Installed (Update Ready)'],
  ])('installed %s, current %s', (installed, current, text) => expect(installStatus(installed, current)).toBe(text));
});

describe('friends playing', () => {
  const friend = (id: string, isOnline: boolean, activity: unknown) => ({ friendshipId: `f-${id}`, user: { id, displayName: id, isOnline, activity } });
  const reply = {
    friends: [
      friend('by-id', true, { type: 'playing', text: 'Playing something', appId: 'VANTREL' }),
      friend('by-name', true, { type: 'playing', text: 'Deep in vantrel ranked' }),
      friend('offline', false, { type: 'playing', text: 'Playing Vantrel', appId: 'vantrel' }),
      friend('developing', true, { type: 'developing', text: 'Editing Vantrel', appId: 'vantrel' }),
      friend('other', true, { type: 'playing', text: 'Playing Sodrick', appId: 'sodrick' }),
      friend('idle', true, null),
    ],
    incoming: [],
    outgoing: [],
  } as unknown as FriendsReply;
  it('keeps online friends playing this title by id or by name', () => {
    expect(friendsPlaying(reply, { id: 'vantrel', name: 'Vantrel' }).map((user) => user.id)).toEqual(['by-id', 'by-name']);
    expect(friendsPlaying(null, { id: 'vantrel', name: 'Vantrel' })).toEqual([]);
  });
});

describe('title defaults', () => {
  const app = (fields: Partial<CatalogApp>) => ({ id: 'x', name: 'X', bannerUrl: '', ...fields }) as CatalogApp;
  it('numbers own objectives with rotating icons and rewards 25, 15, then 20', () => {
    const objectives = testingObjectives(app({ playtestObjectives: ['a', 'b', 'c', 'd', 'e', 'f'] }));
    expect(objectives.map((o) => [o.id, o.icon, o.reward])).toEqual([
      ['1', '🎮', 25],
      ['2', '⚡', 15],
      ['3', '🏆', 20],
      ['4', '🎯', 20],
      ['5', '🔥', 20],
      ['6', '🎮', 20],
    ]);
    expect(testingObjectives(app({})).map((o) => o.title)).toEqual(['Test 4-Player Matchmaking', 'Verify Grapple & Physics', 'Complete 1 Full Match']);
  });
  it.each([
    [{ screenshots: ['/a.jpg'] }, ['/a.jpg']],
    [{ screenshots: [], bannerUrl: '/b.jpg' }, ['/b.jpg']],
    [{}, []],
  ])('screenshots of %j', (fields, expected) => expect(screenshotList(app(fields))).toEqual(expected));
});

describe('title header', () => {
  it.each([
    ['Online Co-op', 'users'],
    ['PvP Arena', 'users'],
    ['Fast Racing', 'zap'],
    ['Action', 'zap'],
    ['Gamepad Ready', 'gamepad'],
    ['Puzzle', 'sparkles'],
  ])('tag %s gets the %s icon', (tag, icon) => expect(tagBadge(tag)).toEqual({ icon, label: tag }));

  it('shows at most three tags and defaults without any', () => {
    expect(shownTags([])).toEqual(['Multiplayer', 'Physics', 'Controller Supported']);
    expect(shownTags(['a', 'b', 'c', 'd'])).toEqual(['a', 'b', 'c']);
  });

  it.each([
    ['auto', 'packaged', 'player', false],
    ['auto', 'chat', 'player', true],
    ['auto', 'packaged', 'developer', true],
    ['expanded', 'chat', 'developer', false],
    ['compact', 'packaged', 'player', true],
  ] as const)('mode %s on %s for %s: compact %s', (mode, tab, persona, expected) => expect(isCompact(mode, tab, persona)).toBe(expected));

  it.each([
    [{ isDownloading: true, isInstalled: true, isUpToDate: true, hasPackaged: true }, 'downloading'],
    [{ isDownloading: false, isInstalled: true, isUpToDate: false, hasPackaged: true, isRunning: true }, 'running'],
    [{ isDownloading: false, isInstalled: true, isUpToDate: true, hasPackaged: true }, 'play'],
    [{ isDownloading: false, isInstalled: true, isUpToDate: false, hasPackaged: false }, 'play-or-update'],
    [{ isDownloading: false, isInstalled: false, isUpToDate: false, hasPackaged: true }, 'install'],
    [{ isDownloading: false, isInstalled: false, isUpToDate: false, hasPackaged: false }, 'none'],
  ])('primary action of %j is %s', (state, kind) => expect(primaryKind(state)).toBe(kind));
});

it.each([
  [null, false],
  [{}, false],
  ['text', false],
  [{ appId: 'vantrel', buildNumber: 62 }, true],
])('an installed reply %j counts as installed: %s', (reply, expected) => expect(installedRecord(reply) !== null).toBe(expected));
