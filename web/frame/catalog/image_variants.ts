// The sizes the views show catalogue pictures in. The page build makes every picture of
// web/public/images named <title>-icon, -banner or -shot<n> in the widths its kind needs
// (web/scripts/catalog_image_variants.ts), and the views pick one through srcset, so that a
// 1024-pixel icon shown at 32 pixels is decoded at 64 and not at 1024.

export type ImageUse = 'icon' | 'thumb' | 'card' | 'backdrop' | 'blurredBackdrop' | 'banner' | 'bannerBand' | 'screenshot';
export type SourceKind = 'icon' | 'banner' | 'shot';

// A blur the build makes instead of the view's CSS filter, which the web engine keeps a
// rendered copy of for as long as the picture is shown. `radius` is the CSS blur radius for
// the picture shown `shownWidth` pixels wide over `matte`, the colour behind it (outside its
// edges the CSS filter blurs in transparency, which over an opaque matte is that matte).
export interface BuiltBlur {
  radius: number;
  shownWidth: number;
  matte: readonly [number, number, number];
}

interface UseSizes {
  widths: readonly number[];
  // The width the picture is shown at, for srcset; the largest UI scale (135 %) included.
  sizes: string;
  // Whether the full-size source is among the candidates (pictures shown across the view).
  withSource?: boolean;
  // Made blurred, in one width: a blurred picture shows no detail a larger one would add.
  blur?: BuiltBlur;
  // Made of the band across the middle of the picture that is `aspect` times as wide as tall.
  band?: { aspect: number };
}

// The title's banner fills a box of the header's width and 18rem tall, cropped to its middle:
// a box at least this many times as wide as tall shows no more than the middle band of that
// shape, which is all a 'bannerBand' picture holds (a 1280-pixel window shows 3.4).
export const BANNER_BAND_ASPECT = 3.2;

export const IMAGE_USES: Readonly<Record<ImageUse, UseSizes>> = {
  icon: { widths: [64, 128], sizes: '48px' }, // 32 px in the library, 36 px in the header
  thumb: { widths: [172, 344], sizes: '130px' }, // 96 by 56 screenshot strips
  card: { widths: [344, 688], sizes: '344px' }, // catalogue cards
  backdrop: { widths: [344], sizes: '344px' }, // backgrounds the view blurs (boxes of another shape than the picture)
  // Behind the carousel's screenshot (blur-xl at 110 %, over a card): a box of the picture's shape.
  blurredBackdrop: { widths: [172], sizes: '172px', blur: { radius: 24, shownWidth: 633, matte: [0x16, 0x1b, 0x22] } },
  banner: { widths: [688, 1032], sizes: 'calc(100vw - 256px)', withSource: true }, // the title's banner
  bannerBand: { widths: [688, 1032, 1376], sizes: 'calc(100vw - 256px)', band: { aspect: BANNER_BAND_ASPECT } }, // the banner in a wide header
  screenshot: { widths: [688, 1032], sizes: 'calc((100vw - 256px) * 0.67)', withSource: true }, // the carousel
};

const USES_BY_KIND: Readonly<Record<SourceKind, readonly ImageUse[]>> = {
  icon: ['icon'],
  banner: ['banner', 'bannerBand', 'card', 'backdrop'],
  shot: ['screenshot', 'thumb', 'blurredBackdrop'],
};

// The widths of the committed sources; the build refuses a source of another width.
export const SOURCE_WIDTHS: Readonly<Record<SourceKind, number>> = { icon: 1024, banner: 1376, shot: 1376 };

const SOURCE_NAME = /^([a-z0-9]+(?:-[a-z0-9]+)*)-(icon|banner|shot\d+)$/;

// The kind of a source picture by its file name without extension ("ombertide-shot1"), or null.
export function sourceKind(name: string): SourceKind | null {
  const kind = SOURCE_NAME.exec(name)?.[2];
  if (!kind) return null;
  return kind.startsWith('shot') ? 'shot' : (kind as SourceKind);
}

const isShaped = (use: ImageUse) => Boolean(IMAGE_USES[use].blur || IMAGE_USES[use].band);

// Every width the build makes of a source of this kind as it is (scaled, not blurred or cut).
export function variantWidths(kind: SourceKind): number[] {
  const widths = new Set(USES_BY_KIND[kind].flatMap((use) => (isShaped(use) ? [] : IMAGE_USES[use].widths)));
  return [...widths].sort((a, b) => a - b);
}

// The uses of a source of this kind that the build blurs or cuts, each made in files of its own.
export function shapedUses(kind: SourceKind): ImageUse[] {
  return USES_BY_KIND[kind].filter(isShaped);
}

export const variantPath = (name: string, width: number) => `/images/${name}-${width}w.jpg`;
export const shapedVariantPath = (name: string, use: ImageUse, width: number) => `/images/${name}-${width}w-${use}.jpg`;

export interface ImageAttributes {
  src?: string;
  srcSet?: string;
  sizes?: string;
}

interface BuiltPicture {
  name: string;
  kind: SourceKind;
}

// The trimmed address, and the built picture it names when it is one made for `use`.
function builtPicture(url: unknown, use: ImageUse): { src: string; built: BuiltPicture | null } | null {
  if (typeof url !== 'string' || url.trim() === '') return null;
  const src = url.trim();
  const name = /^\/images\/([^/]+)\.jpg$/.exec(src)?.[1];
  const kind = name ? sourceKind(name) : null;
  return { src, built: name && kind && USES_BY_KIND[kind].includes(use) ? { name, kind } : null };
}

// Whether the build blurred `url` for `use`: the view then leaves its own blur off.
export function isBlurredByBuild(url: unknown, use: ImageUse): boolean {
  return Boolean(builtPicture(url, use)?.built && IMAGE_USES[use].blur);
}

// The attributes of an <img> showing `url` for `use`: the built sizes for a built-in picture,
// the address as it is for any other.
export function catalogImage(url: unknown, use: ImageUse): ImageAttributes {
  const picture = builtPicture(url, use);
  if (!picture) return {};
  const { src, built } = picture;
  if (!built) return { src };
  const { name, kind } = built;
  const { widths, sizes, withSource, blur } = IMAGE_USES[use];
  if (blur) return { src: shapedVariantPath(name, use, widths[0]) };
  const path = (width: number) => (isShaped(use) ? shapedVariantPath(name, use, width) : variantPath(name, width));
  const candidates = widths.map((width) => `${path(width)} ${width}w`);
  if (withSource) candidates.push(`${src} ${SOURCE_WIDTHS[kind]}w`);
  return { src: path(widths[widths.length - 1]), srcSet: candidates.join(', '), sizes };
}
