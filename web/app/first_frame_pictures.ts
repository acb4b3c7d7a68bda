// The pictures of the shell's first frame: the library's icons and the page of the title it
// opens on (the first of the catalogue, as AppShell's first state selects it).
import type { ImageAttributes } from '../frame/catalog/image_variants';
import type { CatalogApp } from '../frame/catalog/types';
import * as navigation from '../frame/shell/navigation';
import type { PersonaMode } from '../frame/shell/persona';
import { libraryPictures } from '../frame/sidebar/sidebar_rules';
import { titlePagePictures } from '../frame/title/title_pictures';

export function firstFramePictures(apps: CatalogApp[] | null, persona: PersonaMode): ImageAttributes[] {
  if (!apps || apps.length === 0) return [];
  const nav = navigation.withSelectionIn(navigation.initialNav(persona), apps);
  const selected = apps.find((app) => app.id === nav.selectedAppId);
  return [...libraryPictures(apps), ...(selected ? titlePagePictures(selected, nav.activeTab, nav.personaMode) : [])];
}
