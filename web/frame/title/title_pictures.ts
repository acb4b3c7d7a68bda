// The pictures the title page shows when a title opens: the header's (the banner, or the compact
// bar's backdrop and icon) and, on the overview, the carousel's first screenshot with its
// backdrop and the strip of every screenshot. The launcher's first frame waits for them (see
// picture_preload.ts); TitleHeader and TitleOverview are what this follows.
import { catalogImage, type ImageAttributes } from '../catalog/image_variants';
import type { CatalogApp } from '../catalog/types';
import type { PersonaMode } from '../shell/persona';
import { titleBody, type TitleTab } from '../shell/navigation';
import { isCompact, windowBannerUse } from './header_rules';
import { screenshotList } from './package_rules';

export function titlePagePictures(app: CatalogApp, tab: TitleTab, persona: PersonaMode): ImageAttributes[] {
  const pictures: ImageAttributes[] = [];
  if (isCompact('auto', tab, persona)) {
    if (app.bannerUrl) pictures.push(catalogImage(app.bannerUrl, 'backdrop'));
    pictures.push(catalogImage(app.iconUrl, 'icon'));
  } else {
    pictures.push(catalogImage(app.bannerUrl, windowBannerUse()));
  }
  const shots = titleBody(tab, persona) === 'overview' ? screenshotList(app) : [];
  if (shots.length > 0) pictures.push(catalogImage(shots[0], 'blurredBackdrop'), catalogImage(shots[0], 'screenshot'));
  if (shots.length > 1) pictures.push(...shots.map((shot) => catalogImage(shot, 'thumb')));
  return pictures.filter((picture) => picture.src);
}
