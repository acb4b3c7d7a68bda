// Rules of the title header: its form, its banner, its tabs, its size text and the icon of a tag.
import { BANNER_BAND_ASPECT } from '../catalog/image_variants';
import type { PersonaMode } from '../shell/persona';
import type { TitleTab } from '../shell/navigation';

export type BannerMode = 'auto' | 'compact' | 'expanded';

export function isCompact(mode: BannerMode, tab: string, persona: PersonaMode): boolean {
  if (mode === 'compact') return true;
  if (mode === 'expanded') return false;
  return tab !== 'packaged' || persona === 'developer';
}

// The banner's picture for a box `aspect` times as wide as tall: the middle band where the box
// shows no more of it, else the whole picture.
export function bannerUse(aspect: number): 'banner' | 'bannerBand' {
  return Number.isFinite(aspect) && aspect >= BANNER_BAND_ASPECT ? 'bannerBand' : 'banner';
}

// The shape of the banner's box before it is laid out: the main area's width (the window less
// the 18rem sidebar and the main area's 6-pixel scroll bar) by the header's 18rem.
export function expectedBannerAspect(viewportWidth: number, remPixels: number): number {
  const height = 18 * remPixels;
  return height > 0 ? (viewportWidth - height - 6) / height : Number.NaN;
}

// bannerUse for the window as it is: what the header draws first, and the launcher's first
// frame waits for.
export function windowBannerUse(): 'banner' | 'bannerBand' {
  const remPixels = Number.parseFloat(getComputedStyle(document.documentElement).fontSize);
  return bannerUse(expectedBannerAspect(window.innerWidth, remPixels));
}

export function formatBytes(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !(bytes > 0)) return '';
  const units = ['B', 'KB', 'MB', 'GB'];
  const index = Math.floor(Math.log(bytes) / Math.log(1024));
  // Sizes past the last unit stay in GB.
  const shown = Math.min(Math.max(index, 0), units.length - 1);
  return `${(bytes / 1024 ** shown).toFixed(1)} ${units[shown]}`;
}

export type TagIcon = 'users' | 'zap' | 'gamepad' | 'sparkles';

export function tagBadge(tag: string): { icon: TagIcon; label: string } {
  const lower = tag.toLowerCase();
  const has = (...words: string[]) => words.some((word) => lower.includes(word));
  let icon: TagIcon = 'sparkles';
  if (has('multiplayer', 'coop', 'pvp', 'online')) icon = 'users';
  else if (has('physics', 'action', 'fast')) icon = 'zap';
  else if (has('controller', 'gamepad')) icon = 'gamepad';
  return { icon, label: tag };
}

export function shownTags(tags: string[] | undefined): string[] {
  const list = Array.isArray(tags) && tags.length > 0 ? tags : ['Multiplayer', 'Physics', 'Controller Supported'];
  return list.slice(0, 3);
}

export interface TabLabel {
  tab: TitleTab;
  compact: string;
  banner: string;
}

export function tabsFor(persona: PersonaMode): TabLabel[] {
  if (persona === 'developer') {
    return [
      { tab: 'developer', compact: 'Dev Hub', banner: 'Developer Hub' },
      { tab: 'packaged', compact: 'Store & Playtest', banner: 'Playtest & Media Hub' },
      { tab: 'chat', compact: 'Team Chat', banner: 'Team Chat' },
      { tab: 'specs', compact: 'Specs', banner: 'Release Specs' },
    ];
  }
  return [
    { tab: 'packaged', compact: 'Overview & Playtest', banner: 'Overview & Playtest' },
    { tab: 'specs', compact: 'Patch Notes', banner: 'Patch Notes & Specs' },
    { tab: 'chat', compact: 'Community Chat', banner: 'Community Chat' },
  ];
}

export interface PrimaryActionState {
  isInstalled: boolean;
  isUpToDate: boolean;
  isDownloading: boolean;
  hasPackaged: boolean;
  isRunning?: boolean;
}

export type PrimaryKind = 'downloading' | 'running' | 'play' | 'play-or-update' | 'install' | 'none';

export function primaryKind(state: PrimaryActionState): PrimaryKind {
  if (state.isDownloading) return 'downloading';
  if (state.isRunning) return 'running';
  if (state.isInstalled && state.isUpToDate) return 'play';
  if (state.isInstalled) return 'play-or-update';
  if (state.hasPackaged) return 'install';
  return 'none';
}

export function percentText(percentage: number | null | undefined): string {
  return typeof percentage === 'number' ? `${percentage.toFixed(0)}%` : '...';
}
