import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { CurrentUser } from '../../frame/api/types';
import {
  addTag,
  bountyFrom,
  copyTitle,
  isDrafting,
  listBadge,
  listingBadge,
  listingState,
  makeTitleDraft,
  mayManagePitches,
  screenshotsFrom,
  screenshotsText,
  shownBounty,
  slugFrom,
  switchDevelopment,
  switchPackaged,
  tagSuggestions,
} from './title_rules';

const user = { id: 'u1', globalRole: 'user' } as CurrentUser;
const title = (fields: Partial<CatalogApp>) => ({ id: 't', name: 'T', ...fields }) as CatalogApp;

describe('makeTitleDraft', () => {
  it('builds the template with a base-36 time id and the user as owner', () => {
    const draft = makeTitleDraft(user, 1_700_000_000_000);
    expect(draft).toEqual({
      id: `game-${(1_700_000_000_000).toString(36)}`,
      name: 'New Project',
      tagline: 'Short description of game',
      description: 'Full detailed overview of project mechanics, lore, and roadmap.',
      iconUrl: '',
      bannerUrl: '',
      screenshots: [],
      tags: [],
      defaultAccess: 'invite_only',
      submissionStatus: 'none',
      ownerId: 'u1',
      developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.5.1', depotPath: '//depot/NewGame/...', stream: '//depot/NewGame/main', projectRelativePath: 'project.godot' },
      packagedConfig: { enabled: false, executableRelativePath: 'Windows/NewGame.exe', channels: {} },
      matchmakingBounty: 50,
    });
    expect(draft.developmentConfig).not.toHaveProperty('sourceControl');
  });

  it('has no owner without a user', () => expect(makeTitleDraft(null)).not.toHaveProperty('ownerId'));

  it('a copy shares nothing with the original', () => {
    const original = title({ tags: ['A'], packagedConfig: { enabled: true, executableRelativePath: 'x', channels: {} } });
    const copy = copyTitle(original);
    copy.tags.push('B');
    copy.packagedConfig!.channels.release = {} as never;
    expect(original.tags).toEqual(['A']);
    expect(original.packagedConfig?.channels).toEqual({});
  });
});

describe('the slug rule', () => {
  it.each([
    ['My Game!', 'my-game-'],
    ['vantrel-2', 'vantrel-2'],
    ['Über Rally', '-ber-rally'],
    ['a_b.c/d', 'a-b-c-d'],
    ['Game 🎮', 'game--'],
    ['', ''],
  ])('%j becomes %j', (typed, slug) => expect(slugFrom(typed)).toBe(slug));
});

describe('tags', () => {
  it.each<[string, string[], string, string[] | null]>([
    ['a new tag', ['A'], 'B', ['A', 'B']],
    ['blanks and commas around it are dropped', [], '  ,Roguelike,, ', ['Roguelike']],
    ['the same tag twice', ['Action'], 'Action', null],
    ['another case is another tag', ['Action'], 'action', ['Action', 'action']],
    ['empty text', ['A'], '   ', null],
    ['only commas', ['A'], ',,', null],
  ])('%s', (_name, tags, text, expected) => expect(addTag(tags, text)).toEqual(expected));

  it.each<[string, string[], string[]]>([
    ['no tags: the first six', [], ['Action', 'Multiplayer', 'Survival', 'Singleplayer', 'FPS', 'Roguelike']],
    ['an added suggestion leaves, the next one takes the sixth place', ['Multiplayer'], ['Action', 'Survival', 'Singleplayer', 'FPS', 'Roguelike', 'Arcade']],
    ['other tags change nothing', ['Horror'], ['Action', 'Multiplayer', 'Survival', 'Singleplayer', 'FPS', 'Roguelike']],
    ['few left', ['Action', 'Multiplayer', 'Survival', 'Singleplayer', 'FPS', 'Roguelike', 'Arcade'], ['Godot', 'Unreal Engine']],
  ])('suggestions with %s', (_name, tags, expected) => expect(tagSuggestions(tags)).toEqual(expected));
});

describe('screenshots and bounty fields', () => {
  it.each<[string, string[]]>([
    ['/a.jpg, /b.jpg', ['/a.jpg', '/b.jpg']],
    ['/a.jpg\n/b.jpg,,\n ,/c.jpg', ['/a.jpg', '/b.jpg', '/c.jpg']],
    ['', []],
  ])('%j is the list %j', (text, list) => expect(screenshotsFrom(text)).toEqual(list));

  it('is shown joined with a comma and a blank', () => expect(screenshotsText(['/a.jpg', '/b.jpg'])).toBe('/a.jpg, /b.jpg'));

  it.each<[string, number]>([
    ['', 0],
    ['250', 250],
    ['12.7', 12],
    ['-1', -1],
    ['10001', 10001],
  ])('bounty text %j stores %i', (text, value) => expect(bountyFrom(text)).toBe(value));

  it.each<[number | undefined, number]>([
    [undefined, 50],
    [0, 0],
    [75, 75],
  ])('a stored bounty of %s shows %i', (stored, shown) => expect(shownBounty(title({ matchmakingBounty: stored }))).toBe(shown));
});

describe('the setup switches', () => {
  it('turning development on for a title without one gives the defaults', () => {
    expect(switchDevelopment(undefined, true)).toEqual({
      enabled: true,
      sourceControl: 'perforce',
      engine: 'unreal',
      engineVersion: '5.8',
      depotPath: '//depot/...',
      stream: '',
      projectRelativePath: '',
      kvscDepotId: '',
      kvscServerUrl: '',
    });
  });

  it('keeps what is set, and fields the switch does not name', () => {
    const config = { enabled: true, engine: 'custom', engineVersion: 'Rust', sourceControl: 'kvsc', depotPath: '//d/...', customLaunchCommand: 'cargo run', customArgs: ['-x'] };
    expect(switchDevelopment(config, false)).toEqual({ ...config, enabled: false, stream: '', projectRelativePath: '', kvscDepotId: '', kvscServerUrl: '' });
  });

  it.each([
    ['nothing', undefined, { enabled: true, executableRelativePath: 'Game.exe', channels: {} }],
    [
      'a configuration with channels and arguments',
      { enabled: false, executableRelativePath: 'Win/V.exe', defaultArgs: ['--w'], channels: { release: { version: '1' } } },
      { enabled: true, executableRelativePath: 'Win/V.exe', defaultArgs: ['--w'], channels: { release: { version: '1' } } },
    ],
  ])('the packaged switch on %s', (_name, config, expected) => expect(switchPackaged(config as never, true)).toEqual(expected));
});

describe('listing state', () => {
  it.each<[string, Partial<CatalogApp>, string, string, string]>([
    ['approved', { submissionStatus: 'approved', ownerId: 'u1' }, 'Publicly Listed', 'live', 'public'],
    ['public built-in title', { defaultAccess: 'public' }, 'Publicly Listed', 'live', 'private'],
    ['public owned title, not rejected', { defaultAccess: 'public', ownerId: 'u1', submissionStatus: 'none' }, 'Publicly Listed', 'private', 'private'],
    ['public owned title, rejected', { defaultAccess: 'public', ownerId: 'u1', submissionStatus: 'rejected' }, 'Submission Not Approved', 'rejected', 'private'],
    ['pending', { defaultAccess: 'invite_only', submissionStatus: 'pending', ownerId: 'u1' }, 'Pending Public Review', 'pending', 'in review'],
    ['rejected', { defaultAccess: 'invite_only', submissionStatus: 'rejected' }, 'Submission Not Approved', 'rejected', 'private'],
    ['private', { defaultAccess: 'invite_only', submissionStatus: 'none', ownerId: 'u1' }, 'Private Title (Invite-Only)', 'private', 'private'],
    ['no listing fields', {}, 'Private Title (Invite-Only)', 'private', 'private'],
  ])('%s', (_name, fields, badge, state, list) => {
    const app = title(fields);
    expect([listingBadge(app), listingState(app), listBadge(app)]).toEqual([badge, state, list]);
  });
});

describe('drafting and pitches', () => {
  const saved = title({ id: 'saved' });
  it.each<[string, CatalogApp, CatalogApp | null, boolean]>([
    ['a saved title', saved, saved, false],
    ['a new draft', title({ id: 'game-x' }), null, true],
    ['a changed id before saving', title({ id: 'renamed' }), saved, true],
  ])('%s', (_name, form, selected, drafting) => expect(isDrafting(form, selected, [saved])).toBe(drafting));

  it.each<[string, Partial<CatalogApp>, CurrentUser | null, boolean, boolean]>([
    ['an administrator', {}, user, true, true],
    ['the owner flag', { isOwner: true }, user, false, true],
    ['the owner id', { ownerId: 'u1' }, user, false, true],
    ['a co-admin', { canAdmin: true, ownerId: 'u2' }, user, false, false],
    ['nobody signed in, no owner', {}, null, false, false],
  ])('%s may manage pitches: %s', (_name, fields, who, isAdmin, expected) => expect(mayManagePitches(title(fields), who, isAdmin)).toBe(expected));
});
