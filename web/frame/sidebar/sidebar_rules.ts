// What the sidebar's library shows for each title.
import { catalogImage, type ImageAttributes } from '../catalog/image_variants';
import type { CatalogApp } from '../catalog/types';
import type { PersonaMode } from '../shell/persona';
import { countText } from '../ui/locale_text';

export type LibraryFilter = 'all' | 'followed';

export function libraryList(apps: CatalogApp[], filter: LibraryFilter): CatalogApp[] {
  return filter === 'followed' ? apps.filter((app) => app.isFollowed === true) : apps;
}

// The icons of the titles the library shows first (it opens unfiltered), as many as the tallest
// window shows, for the launcher's first frame to wait for.
export function libraryPictures(apps: CatalogApp[], count = 24): ImageAttributes[] {
  return libraryList(apps, 'all')
    .slice(0, count)
    .map((app) => catalogImage(app.iconUrl, 'icon'))
    .filter((picture) => picture.src);
}

export function librarySecondLine(app: CatalogApp, persona: PersonaMode): string {
  if (persona === 'player') {
    if (Array.isArray(app.tags) && app.tags.length > 0) return app.tags[0];
    return app.packagedConfig?.enabled ? 'Playable' : '';
  }
  const level = app.userAccessLevel === 'admin' || app.userAccessLevel === 'developer' ? 'DEV' : app.userAccessLevel === 'playtester' ? 'TEST' : '';
  const engine = app.developmentConfig?.engine ? app.developmentConfig.engine.toUpperCase() : '';
  return [level, engine].filter((part) => part !== '').join(' · ');
}

export function roleLabel(globalRole: string | null | undefined): string {
  if (globalRole === 'admin') return 'Admin';
  const role = globalRole ?? '';
  return role.charAt(0).toUpperCase() + role.slice(1);
}

export function balanceText(bucks: unknown, locale?: string): string {
  return countText(typeof bucks === 'number' ? bucks : 0, locale);
}
