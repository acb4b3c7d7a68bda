// Makes the catalogue pictures in the sizes the views show them in (see
// web/frame/catalog/image_variants.ts), from the committed sources in web/public/images, at
// build time and without an image tool: jpeg-js decodes and encodes, an area average scales,
// a Gaussian blurs the pictures that are only ever shown blurred, and a band across the middle
// is cut out for the pictures shown in wide boxes.
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import jpeg from 'jpeg-js';
import type { Plugin } from 'vite';
import {
  IMAGE_USES,
  SOURCE_WIDTHS,
  shapedUses,
  shapedVariantPath,
  sourceKind,
  variantPath,
  variantWidths,
  type BuiltBlur,
  type SourceKind,
} from '../frame/catalog/image_variants.ts';

const QUALITY = 82;
// Part of the cache key: changing how variants are made must not reuse old files.
const RECIPE = `area-average-v1-q${QUALITY}`;

export interface RgbaImage {
  width: number;
  height: number;
  data: Uint8Array;
}

interface Tap {
  index: number;
  weight: number;
}

// For each of `to` output samples, the input samples it covers and by how much.
function taps(from: number, to: number): Tap[][] {
  const scale = from / to;
  return Array.from({ length: to }, (_, i) => {
    const start = i * scale;
    const end = start + scale;
    const list: Tap[] = [];
    for (let j = Math.floor(start); j < Math.min(from, Math.ceil(end)); j++) {
      const weight = Math.min(end, j + 1) - Math.max(start, j);
      if (weight > 0) list.push({ index: j, weight: weight / scale });
    }
    return list;
  });
}

// Scales down by averaging the area each output pixel covers; the alpha is left opaque.
export function resizeByArea(image: RgbaImage, width: number, height: number): RgbaImage {
  const across = taps(image.width, width);
  const down = taps(image.height, height);
  const rows = new Float32Array(width * image.height * 3);
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < width; x++) {
      let r = 0;
      let g = 0;
      let b = 0;
      for (const { index, weight } of across[x]) {
        const i = (y * image.width + index) * 4;
        r += image.data[i] * weight;
        g += image.data[i + 1] * weight;
        b += image.data[i + 2] * weight;
      }
      const o = (y * width + x) * 3;
      rows[o] = r;
      rows[o + 1] = g;
      rows[o + 2] = b;
    }
  }
  const data = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      let r = 0;
      let g = 0;
      let b = 0;
      for (const { index, weight } of down[y]) {
        const i = (index * width + x) * 3;
        r += rows[i] * weight;
        g += rows[i + 1] * weight;
        b += rows[i + 2] * weight;
      }
      const o = (y * width + x) * 4;
      data[o] = Math.round(r);
      data[o + 1] = Math.round(g);
      data[o + 2] = Math.round(b);
      data[o + 3] = 255;
    }
  }
  return { width, height, data };
}

// Blurs with a Gaussian of `sigma` pixels, reading `matte` outside the edges. Opaque out.
export function blurOverMatte(image: RgbaImage, sigma: number, matte: readonly [number, number, number]): RgbaImage {
  const reach = Math.ceil(sigma * 3);
  const kernel = Array.from({ length: 2 * reach + 1 }, (_, i) => Math.exp(-((i - reach) ** 2) / (2 * sigma * sigma)));
  const total = kernel.reduce((sum, weight) => sum + weight, 0);
  const weights = kernel.map((weight) => weight / total);
  const { width, height } = image;
  // One pass along a line of `count` samples read through `at`, written through `put`.
  const pass = (count: number, at: (i: number, channel: number) => number, put: (i: number, channel: number, value: number) => void) => {
    for (let i = 0; i < count; i++) {
      for (let channel = 0; channel < 3; channel++) {
        let sum = 0;
        for (let k = -reach; k <= reach; k++) {
          const j = i + k;
          sum += weights[k + reach] * (j >= 0 && j < count ? at(j, channel) : matte[channel]);
        }
        put(i, channel, sum);
      }
    }
  };
  const across = new Float32Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    pass(width, (x, c) => image.data[(y * width + x) * 4 + c], (x, c, v) => (across[(y * width + x) * 3 + c] = v));
  }
  const data = new Uint8Array(width * height * 4);
  for (let x = 0; x < width; x++) {
    pass(height, (y, c) => across[(y * width + x) * 3 + c], (y, c, v) => (data[(y * width + x) * 4 + c] = Math.round(v)));
  }
  for (let i = 3; i < data.length; i += 4) data[i] = 255;
  return { width, height, data };
}

export interface PlannedVariant {
  // Path in the built page without the leading slash: "images/ombertide-icon-64w.jpg".
  fileName: string;
  source: string;
  kind: SourceKind;
  width: number;
  blur?: BuiltBlur;
  band?: { aspect: number };
}

// Every variant of the sources among `files` (names in web/public/images).
export function plannedVariants(files: readonly string[]): PlannedVariant[] {
  return files.flatMap((file) => {
    const name = /^(.+)\.jpg$/.exec(file)?.[1];
    const kind = name ? sourceKind(name) : null;
    if (!name || !kind) return [];
    const sized = variantWidths(kind).map((width) => ({ fileName: variantPath(name, width).slice(1), source: file, kind, width }));
    const shaped = shapedUses(kind).flatMap((use) => {
      const { widths, blur, band } = IMAGE_USES[use];
      return (blur ? widths.slice(0, 1) : widths).map((width) => ({
        fileName: shapedVariantPath(name, use, width).slice(1),
        source: file,
        kind,
        width,
        ...(blur ? { blur } : {}),
        ...(band ? { band } : {}),
      }));
    });
    return [...sized, ...shaped];
  });
}

export function decodeSource(bytes: Uint8Array, kind: SourceKind, file: string): RgbaImage {
  const image = jpeg.decode(bytes, { useTArray: true, formatAsRGBA: true });
  if (image.width !== SOURCE_WIDTHS[kind]) {
    throw new Error(`web/public/images/${file} is ${image.width} pixels wide; its kind needs ${SOURCE_WIDTHS[kind]} (web/frame/catalog/image_variants.ts)`);
  }
  return image;
}

// The band across the middle of `image` at least `aspect` times as wide as tall (the whole
// picture when it is not taller than that). It is centred, and its edges fall on rows that are
// multiples of 8, so that a band scaled by a half or three quarters holds the very rows of the
// whole picture scaled alike: a view switching between the two shows the same pixels.
export function middleBand(image: RgbaImage, aspect: number): RgbaImage {
  const cut = Math.max(0, Math.floor((image.height - image.width / aspect) / 16) * 16);
  const height = image.height - cut;
  const top = cut / 2;
  const rowBytes = image.width * 4;
  return { width: image.width, height, data: image.data.slice(top * rowBytes, (top + height) * rowBytes) };
}

export function encodeVariant(source: RgbaImage, width: number, shape: { blur?: BuiltBlur; band?: { aspect: number } } = {}): Uint8Array {
  const { blur, band } = shape;
  const picture = band ? middleBand(source, band.aspect) : source;
  const height = Math.round((picture.height * width) / picture.width);
  const sized = resizeByArea(picture, width, height);
  return jpeg.encode(blur ? blurOverMatte(sized, (blur.radius * width) / blur.shownWidth, blur.matte) : sized, QUALITY).data;
}

// A build step that emits every variant into the page, and serves them to the dev server.
// Variants are kept in `cacheDir` by the source's hash, so a rebuild does not make them again.
export function catalogImageVariants(imagesDir: string, cacheDir: string): Plugin {
  const make = (variant: PlannedVariant, decoded: Map<string, RgbaImage>): Uint8Array => {
    const bytes = readFileSync(join(imagesDir, variant.source));
    const blur = variant.blur ? `-gauss-v1-${variant.blur.radius}-${variant.blur.shownWidth}-${variant.blur.matte.join('.')}` : '';
    const band = variant.band ? `-band-v2-${variant.band.aspect}` : '';
    const key = createHash('sha256').update(bytes).update(`${RECIPE}-${variant.width}${blur}${band}`).digest('hex').slice(0, 24);
    const cached = join(cacheDir, `${key}.jpg`);
    try {
      return readFileSync(cached);
    } catch {
      // made below
    }
    let source = decoded.get(variant.source);
    if (!source) {
      source = decodeSource(bytes, variant.kind, variant.source);
      decoded.set(variant.source, source);
    }
    const out = encodeVariant(source, variant.width, variant);
    mkdirSync(cacheDir, { recursive: true });
    writeFileSync(cached, out);
    return out;
  };
  const planned = () => plannedVariants(readdirSync(imagesDir).sort());
  return {
    name: 'tovren-catalog-image-variants',
    generateBundle() {
      const decoded = new Map<string, RgbaImage>();
      for (const variant of planned()) this.emitFile({ type: 'asset', fileName: variant.fileName, source: make(variant, decoded) });
    },
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const variant = planned().find((v) => `/${v.fileName}` === request.url);
        if (!variant) return next();
        response.setHeader('Content-Type', 'image/jpeg');
        response.end(make(variant, new Map()));
      });
    },
  };
}
