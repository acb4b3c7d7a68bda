#!/usr/bin/env node
// Paints the artwork of the five built-in titles (banner, icon and two screenshots each) and
// writes them as baseline JPEGs into web/public/images. Run it once after changing the art:
//   node web/scripts/generate-catalog-images.mjs
// The JPEGs are committed, so the page build needs no image tool.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import jpeg from 'jpeg-js';

const OUT = join(dirname(fileURLToPath(import.meta.url)), '..', 'public', 'images');
const WIDE = { width: 1376, height: 768 };
const SQUARE = { width: 1024, height: 1024 };
const QUALITY = 55;

// Sky top, sky bottom, far ridge, near ridge, light: one mood per title.
const PALETTES = {
  ombertide: [[14, 22, 38], [196, 110, 64], [52, 48, 66], [18, 20, 30], [255, 196, 120]],
  sodrick: [[40, 58, 70], [150, 170, 150], [70, 92, 74], [28, 40, 32], [236, 240, 220]],
  mirelay: [[20, 6, 40], [190, 40, 140], [60, 20, 90], [12, 6, 26], [80, 240, 255]],
  peskwin: [[70, 150, 220], [200, 232, 250], [90, 160, 90], [50, 110, 50], [255, 240, 150]],
  vantrel: [[10, 14, 60], [90, 60, 200], [40, 40, 120], [16, 16, 50], [255, 150, 60]],
};

function seeded(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

function hashText(text) {
  let h = 2166136261;
  for (const ch of text) h = Math.imul(h ^ ch.charCodeAt(0), 16777619);
  return h >>> 0;
}

const mix = (a, b, t) => a + (b - a) * t;
const mixColor = (a, b, t) => [mix(a[0], b[0], t), mix(a[1], b[1], t), mix(a[2], b[2], t)];

// A ridge line made of a few sine waves; returns the ridge height (0..1 from the top) at x.
function ridge(random, base, amplitude) {
  const waves = Array.from({ length: 4 }, (_, i) => ({
    frequency: (i + 1) * (1.5 + random() * 2),
    phase: random() * Math.PI * 2,
    weight: amplitude / (i + 1),
  }));
  return (x) => base + waves.reduce((sum, w) => sum + Math.sin(x * w.frequency * Math.PI + w.phase) * w.weight, 0);
}

function paintLandscape(id, variant, { width, height }) {
  const [skyTop, skyBottom, far, near, light] = PALETTES[id];
  const random = seeded(hashText(`${id}-${variant}`));
  const sun = { x: 0.2 + random() * 0.6, y: 0.18 + random() * 0.2, r: 0.05 + random() * 0.05 };
  const farRidge = ridge(random, 0.55 + random() * 0.08, 0.06);
  const nearRidge = ridge(random, 0.72 + random() * 0.08, 0.07);
  const data = Buffer.alloc(width * height * 4);
  const aspect = width / height;
  for (let y = 0; y < height; y++) {
    const v = y / height;
    for (let x = 0; x < width; x++) {
      const u = x / width;
      let color = mixColor(skyTop, skyBottom, Math.pow(v, 1.3));
      const dx = (u - sun.x) * aspect;
      const dy = v - sun.y;
      const distance = Math.sqrt(dx * dx + dy * dy);
      const glow = Math.max(0, 1 - distance / (sun.r * 5));
      color = mixColor(color, light, glow * glow * 0.6);
      if (distance < sun.r) color = mixColor(color, light, 0.9);
      if (v > farRidge(u)) color = mixColor(far, skyBottom, Math.max(0, 0.35 - (v - farRidge(u)) * 2));
      if (v > nearRidge(u)) color = mixColor(near, far, Math.max(0, 0.25 - (v - nearRidge(u))));
      const offset = (y * width + x) * 4;
      data[offset] = color[0];
      data[offset + 1] = color[1];
      data[offset + 2] = color[2];
      data[offset + 3] = 255;
    }
  }
  return { width, height, data };
}

function paintIcon(id, { width, height }) {
  const [skyTop, skyBottom, far, near, light] = PALETTES[id];
  const random = seeded(hashText(`${id}-icon`));
  const sides = 3 + Math.floor(random() * 4);
  const rotation = random() * Math.PI;
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const u = x / width - 0.5;
      const v = y / height - 0.5;
      const r = Math.sqrt(u * u + v * v);
      let color = mixColor(skyBottom, skyTop, Math.min(1, r * 1.8));
      // A regular polygon emblem with a soft rim.
      const angle = Math.atan2(v, u) + rotation;
      const sector = (Math.PI * 2) / sides;
      const edge = (0.3 * Math.cos(Math.PI / sides)) / Math.cos((((angle % sector) + sector) % sector) - sector / 2);
      if (r < edge) color = mixColor(near, far, r / edge);
      if (Math.abs(r - edge) < 0.012) color = light;
      if (r < 0.08) color = mixColor(light, far, r / 0.08);
      const offset = (y * width + x) * 4;
      data[offset] = color[0];
      data[offset + 1] = color[1];
      data[offset + 2] = color[2];
      data[offset + 3] = 255;
    }
  }
  return { width, height, data };
}

mkdirSync(OUT, { recursive: true });
for (const id of Object.keys(PALETTES)) {
  const images = {
    banner: paintLandscape(id, 'banner', WIDE),
    icon: paintIcon(id, SQUARE),
    shot1: paintLandscape(id, 'shot1', WIDE),
    shot2: paintLandscape(id, 'shot2', WIDE),
  };
  for (const [kind, raw] of Object.entries(images)) {
    const file = join(OUT, `${id}-${kind}.jpg`);
    const encoded = jpeg.encode(raw, QUALITY).data;
    writeFileSync(file, encoded);
    console.log(`${file}: ${raw.width}x${raw.height}, ${(encoded.length / 1024).toFixed(1)} kB`);
  }
}
