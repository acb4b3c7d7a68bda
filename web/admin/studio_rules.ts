// Who sees what in the studio: the view of the role, the titles each list holds, the tabs with
// their badges and header actions, and the title the studio opens with.
import type { CatalogApp } from '../frame/catalog/types';
import type { CurrentUser } from '../frame/api/types';

export type StudioTabId = 'projects' | 'submissions' | 'greenlight' | 'team' | 'feedback' | 'launcher';

export interface StudioTab {
  id: StudioTabId;
  label: string;
  // Shown when above 0.
  badge: number;
  pulse: boolean;
}

export function isAdminUser(user: CurrentUser | null | undefined): boolean {
  return user?.globalRole === 'admin';
}

// Without a user no title is matched by its owner id, even one that has none.
function ownedBy(app: CatalogApp, user: CurrentUser | null | undefined): boolean {
  return app.isOwner === true || (Boolean(user?.id) && app.ownerId === user?.id);
}

export function visibleTitles(apps: CatalogApp[], user: CurrentUser | null | undefined): CatalogApp[] {
  if (isAdminUser(user)) return apps;
  return apps.filter((app) => app.canAdmin === true || ownedBy(app, user));
}

// The titles of the Greenlight tab: administering a title is not owning it.
export function ownedTitles(apps: CatalogApp[], user: CurrentUser | null | undefined): CatalogApp[] {
  if (isAdminUser(user)) return apps;
  return apps.filter((app) => ownedBy(app, user));
}

export function initialTitle(visible: CatalogApp[], initialAppId: string | null | undefined): CatalogApp | null {
  if (initialAppId) {
    const named = visible.find((app) => app.id === initialAppId);
    if (named) return named;
  }
  return visible[0] ?? null;
}

export interface BadgeCounts {
  pendingSubmissions: number;
  openFeedback: number;
}

export function studioTabs(isAdmin: boolean, counts: BadgeCounts): StudioTab[] {
  const tab = (id: StudioTabId, label: string, badge = 0, pulse = false): StudioTab => ({ id, label, badge, pulse });
  if (!isAdmin) return [tab('projects', 'My Games'), tab('greenlight', 'Greenlight Pitches')];
  return [
    tab('projects', 'Projects & Catalog'),
    tab('submissions', 'Public Submissions', counts.pendingSubmissions, true),
    tab('greenlight', 'Greenlight Pitches'),
    tab('team', 'Team & Permissions'),
    tab('feedback', 'Feedback & Ideas', counts.openFeedback),
    tab('launcher', 'Launcher Releases'),
  ];
}

export function studioHeading(isAdmin: boolean): { title: string; subtitle: string } {
  return isAdmin
    ? { title: 'Admin Studio Console', subtitle: 'Cloud configuration sync, Perforce depots, and team project access' }
    : { title: 'Title Studio Console', subtitle: 'Manage your game catalog entry, builds, collaborators, and public listing' };
}

export type HeaderAction = 'addTitle' | 'refreshSubmissions' | 'addMember' | 'refreshFeedback' | 'refreshReleases';

export function headerAction(tab: StudioTabId): { action: HeaderAction; label: string } | null {
  switch (tab) {
    case 'projects':
      return { action: 'addTitle', label: 'Add New Game' };
    case 'submissions':
      return { action: 'refreshSubmissions', label: 'Refresh Submissions' };
    case 'team':
      return { action: 'addMember', label: 'Add Team Member' };
    case 'feedback':
      return { action: 'refreshFeedback', label: 'Refresh Feedback' };
    case 'launcher':
      return { action: 'refreshReleases', label: 'Refresh Releases' };
    default:
      return null;
  }
}

export function countWith<T>(items: T[], field: keyof T, value: unknown): number {
  return items.filter((item) => item[field] === value).length;
}

// The Greenlight tab follows the title in the editor when the user owns it.
export function pitchManagerInitialId(selected: CatalogApp | null, owned: CatalogApp[]): string | null {
  if (selected && owned.some((app) => app.id === selected.id)) return selected.id;
  return owned[0]?.id ?? null;
}
