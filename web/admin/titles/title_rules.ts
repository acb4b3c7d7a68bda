// The title editor's rules: the new-title template, the slug, tags, screenshots, the bounty, the
// two setup switches and the labels of a title's listing state.
import { SavedLocallyFailure } from '../../frame/api/failures';
import type { CatalogApp, DevelopmentConfig, PackagedConfig } from '../../frame/catalog/types';
import type { CurrentUser } from '../../frame/api/types';
import { messageOrFallback } from '../../frame/auth/auth_rules';

const TAG_SUGGESTIONS = ['Action', 'Multiplayer', 'Survival', 'Singleplayer', 'FPS', 'Roguelike', 'Arcade', 'Godot', 'Unreal Engine'];

const BOUNTY_DEFAULT = 50;
export const BOUNTY_MAX = 10_000;

export function makeTitleDraft(user: CurrentUser | null | undefined, now: number = Date.now()): CatalogApp {
  // The web API fills in the user's access level; the template does not claim one.
  const draft: Omit<CatalogApp, 'userAccessLevel'> = {
    id: `game-${now.toString(36)}`,
    name: 'New Project',
    tagline: 'Short description of game',
    description: 'Full detailed overview of project mechanics, lore, and roadmap.',
    iconUrl: '',
    bannerUrl: '',
    screenshots: [],
    tags: [],
    defaultAccess: 'invite_only',
    submissionStatus: 'none',
    developmentConfig: {
      enabled: true,
      engine: 'godot',
      engineVersion: '4.5.1',
      depotPath: '//depot/NewGame/...',
      stream: '//depot/NewGame/main',
      projectRelativePath: 'project.godot',
    },
    packagedConfig: { enabled: false, executableRelativePath: 'Windows/NewGame.exe', channels: {} },
    matchmakingBounty: BOUNTY_DEFAULT,
  };
  if (user?.id) draft.ownerId = user.id;
  return draft as CatalogApp;
}

// Editing never reaches the catalogue's own records.
export function copyTitle(app: CatalogApp): CatalogApp {
  return structuredClone(app);
}

export function slugFrom(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9-]/gu, '-');
}

// The tag list after Enter or "," in the tag input, or null when the text stays.
export function addTag(tags: string[], text: string): string[] | null {
  const tag = text.trim().replace(/^,+|,+$/g, '').trim();
  if (tag === '' || tags.includes(tag)) return null;
  return [...tags, tag];
}

export function tagSuggestions(tags: string[]): string[] {
  return TAG_SUGGESTIONS.filter((tag) => !tags.includes(tag)).slice(0, 6);
}

export function screenshotsFrom(text: string): string[] {
  return text
    .split(/[,\n]/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

export function screenshotsText(screenshots: string[] | undefined): string {
  return (screenshots ?? []).join(', ');
}

// A whole number from the field's text; empty or unreadable text stores 0.
export function bountyFrom(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? 0 : value;
}

export function shownBounty(app: CatalogApp): number {
  return typeof app.matchmakingBounty === 'number' ? app.matchmakingBounty : BOUNTY_DEFAULT;
}

// The other fields of the configuration are kept.
export function switchDevelopment(config: DevelopmentConfig | undefined, enabled: boolean): DevelopmentConfig {
  return {
    ...config,
    enabled,
    sourceControl: config?.sourceControl || 'perforce',
    engine: config?.engine || 'unreal',
    engineVersion: config?.engineVersion || '5.8',
    depotPath: config?.depotPath || '//depot/...',
    stream: config?.stream || '',
    projectRelativePath: config?.projectRelativePath || '',
    kvscDepotId: config?.kvscDepotId || '',
    kvscServerUrl: config?.kvscServerUrl || '',
  };
}

export function switchPackaged(config: PackagedConfig | undefined, enabled: boolean): PackagedConfig {
  return {
    ...config,
    enabled,
    executableRelativePath: config?.executableRelativePath || 'Game.exe',
    channels: config?.channels ?? {},
  };
}

export type ListBadge = 'public' | 'in review' | 'private';

export function listBadge(app: CatalogApp): ListBadge {
  if (app.submissionStatus === 'approved') return 'public';
  if (app.submissionStatus === 'pending') return 'in review';
  return 'private';
}

export type ListingBadge = 'Publicly Listed' | 'Pending Public Review' | 'Submission Not Approved' | 'Private Title (Invite-Only)';

export function listingBadge(app: CatalogApp): ListingBadge {
  const status = app.submissionStatus;
  if (status === 'approved' || (app.defaultAccess === 'public' && (!app.ownerId || status !== 'rejected'))) return 'Publicly Listed';
  if (status === 'pending') return 'Pending Public Review';
  if (status === 'rejected') return 'Submission Not Approved';
  return 'Private Title (Invite-Only)';
}

export type ListingState = 'pending' | 'rejected' | 'live' | 'private';

export function listingState(app: CatalogApp): ListingState {
  if (app.submissionStatus === 'pending') return 'pending';
  if (app.submissionStatus === 'rejected') return 'rejected';
  if (app.submissionStatus === 'approved' || (app.defaultAccess === 'public' && !app.ownerId)) return 'live';
  return 'private';
}

export function isDrafting(form: CatalogApp, selected: CatalogApp | null, visible: CatalogApp[]): boolean {
  return selected === null || !visible.some((app) => app.id === form.id);
}

export function mayManagePitches(form: CatalogApp, user: CurrentUser | null | undefined, isAdmin: boolean): boolean {
  return isAdmin || form.isOwner === true || (Boolean(user?.id) && form.ownerId === user?.id);
}

// What the editor says of a save the web API did not confirm. One that could not reach it is
// kept on this machine as a draft, and the editor says that this is all it is.
export function saveFailureText(name: string, error: unknown): string {
  if (error instanceof SavedLocallyFailure) {
    return `Game "${name}" was not saved to the web service: ${error.causeText}. It is kept on this machine only as a draft; save again once the service can be reached.`;
  }
  return messageOrFallback(error, 'Failed to save game configuration.');
}

export function deleteFailureText(name: string, error: unknown): string {
  return `Game "${name}" was not deleted. ${messageOrFallback(error, 'The web service refused to delete the game.')}`;
}
