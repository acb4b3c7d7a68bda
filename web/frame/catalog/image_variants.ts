// The sizes the views show catalogue pictures in. The page build makes every picture of
// web/public/images named <title>-icon, -banner or -shot<n> in the widths its kind needs
// (web/scripts/catalog_image_variants.ts), and the views pick one through srcset, so that a
// 1024-pixel icon shown at 32 pixels is decoded at 64 and not at 1024.

export type ImageUse = 'icon' | 'thumb' | 'card' | 'backdrop' | 'banner' | 'screenshot';
export type SourceKind = 'icon' | 'banner' | 'shot';

interface UseSizes {
  widths: readonly number[];
  // The width the picture is shown at, for srcset; the largest UI scale (135 %) included.
  sizes: string;
  // Whether the full-size source is among the candidates (pictures shown across the view).
  withSource?: boolean;
}

export const IMAGE_USES: Readonly<Record<ImageUse, UseSizes>> = {
  icon: { widths: [64, 128], sizes: '48px' }, // 32 px in the library, 36 px in the header
  thumb: { widths: [172, 344], sizes: '130px' }, // 96 by 56 screenshot strips
  card: { widths: [344, 688], sizes: '344px' }, // catalogue cards
  backdrop: { widths: [344], sizes: '344px' }, // blurred backgrounds
  banner: { widths: [688, 1032], sizes: 'calc(100vw - 256px)', withSource: true }, // the title's banner
  screenshot: { widths: [688, 1032], sizes: 'calc((100vw - 256px) * 0.67)', withSource: true }, // the carousel
};

export const USES_BY_KIND: Readonly<Record<SourceKind, readonly ImageUse[]>> = {
  icon: ['icon'],
  banner: ['banner', 'card', 'backdrop'],
  shot: ['screenshot', 'thumb', 'backdrop'],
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

// Every width the build makes of a source of this kind.
export function variantWidths(kind: SourceKind): number[] {
  const widths = new Set(USES_BY_KIND[kind].flatMap((use) => IMAGE_USES[use].widths));
  return [...widths].sort((a, b) => a - b);
}

export const variantPath = (name: string, width: number) => `/images/${name}-${width}w.jpg`;

export interface ImageAttributes {
  src?: string;
  srcSet?: string;
  sizes?: string;
}

// The attributes of an <img> showing `url` for `use`: the built sizes for a built-in picture,
// the address as it is for any other.
export function catalogImage(url: unknown, use: ImageUse): ImageAttributes {
  if (typeof url !== 'string' || url.trim() === '') return {};
  const src = url.trim();
  const name = /^\/images\/([^/]+)\.jpg$/.exec(src)?.[1];
  const kind = name ? sourceKind(name) : null;
  if (!name || !kind || !USES_BY_KIND[kind].includes(use)) return { src };
  const { widths, sizes, withSource } = IMAGE_USES[use];
  const candidates = widths.map((width) => `${variantPath(name, width)} ${width}w`);
  if (withSource) candidates.push(`${src} ${SOURCE_WIDTHS[kind]}w`);
  return { src: variantPath(name, widths[widths.length - 1]), srcSet: candidates.join(', '), sizes };
}
