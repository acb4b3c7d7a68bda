// @vitest-environment node
import { describe, expect, it } from 'vitest';
import jpeg from 'jpeg-js';
import { blurOverMatte, decodeSource, encodeVariant, middleBand, plannedVariants, resizeByArea, type RgbaImage } from './catalog_image_variants';

function image(width: number, height: number, pixel: (x: number, y: number) => [number, number, number]): RgbaImage {
  const data = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      data.set([...pixel(x, y), 255], (y * width + x) * 4);
    }
  }
  return { width, height, data };
}
const at = (img: RgbaImage, x: number, y: number) => Array.from(img.data.slice((y * img.width + x) * 4, (y * img.width + x) * 4 + 4));

describe('resizeByArea', () => {
  it('averages each block a pixel covers', () => {
    // Two columns of black and white halve to one grey; the bottom half stays red.
    const source = image(4, 4, (x, y) => (y >= 2 ? [200, 0, 0] : x % 2 === 0 ? [0, 0, 0] : [255, 255, 255]));
    const half = resizeByArea(source, 2, 2);
    expect([at(half, 0, 0), at(half, 1, 0), at(half, 0, 1), at(half, 1, 1)]).toEqual([
      [128, 128, 128, 255],
      [128, 128, 128, 255],
      [200, 0, 0, 255],
      [200, 0, 0, 255],
    ]);
  });

  it('weighs pixels a non-integer step covers in part', () => {
    // Three pixels 0, 90, 180 to two: [0 + 90 / 2] / 1.5 and [90 / 2 + 180] / 1.5.
    const source = image(3, 1, (x) => [x * 90, 0, 0]);
    const out = resizeByArea(source, 2, 1);
    expect([at(out, 0, 0)[0], at(out, 1, 0)[0]]).toEqual([30, 150]);
  });
});

describe('plannedVariants', () => {
  it('plans every width of the sources it knows and nothing else', () => {
    const planned = plannedVariants(['ombertide-icon.jpg', 'ombertide-shot1.jpg', 'readme.txt', 'logo.jpg']);
    expect(planned.map((v) => `${v.fileName} < ${v.source}`)).toEqual([
      'images/ombertide-icon-64w.jpg < ombertide-icon.jpg',
      'images/ombertide-icon-128w.jpg < ombertide-icon.jpg',
      'images/ombertide-shot1-172w.jpg < ombertide-shot1.jpg',
      'images/ombertide-shot1-344w.jpg < ombertide-shot1.jpg',
      'images/ombertide-shot1-688w.jpg < ombertide-shot1.jpg',
      'images/ombertide-shot1-1032w.jpg < ombertide-shot1.jpg',
      'images/ombertide-shot1-172w-blurredBackdrop.jpg < ombertide-shot1.jpg',
    ]);
    expect(planned.find((v) => v.fileName.endsWith('-blurredBackdrop.jpg'))?.blur).toEqual({ radius: 24, shownWidth: 633, matte: [0x16, 0x1b, 0x22] });
    const banner = plannedVariants(['ombertide-banner.jpg']);
    expect(banner.filter((v) => v.band).map((v) => `${v.fileName} ${v.band?.aspect}`)).toEqual([
      'images/ombertide-banner-688w-bannerBand.jpg 3.2',
      'images/ombertide-banner-1032w-bannerBand.jpg 3.2',
      'images/ombertide-banner-1376w-bannerBand.jpg 3.2',
    ]);
  });
});

describe('middleBand', () => {
  it('keeps the rows across the middle, centred and from a row that is a multiple of 8', () => {
    // 64 wide at 3.2 needs 20 rows: the 32 from row 16 hold them (22 to 41) with the same centre.
    const band = middleBand(image(64, 64, (_x, y) => [y, 0, 0]), 3.2);
    expect([band.width, band.height]).toEqual([64, 32]);
    expect([at(band, 0, 0)[0], at(band, 63, 31)[0]]).toEqual([16, 47]);
  });

  it('keeps a picture no taller than the band whole', () => {
    const wide = image(8, 2, () => [1, 2, 3]);
    expect(middleBand(wide, 3)).toEqual(wide);
  });
});

describe('blurOverMatte', () => {
  const red = (img: RgbaImage, x: number, y = 0) => at(img, x, y)[0];

  it('keeps a picture of the matte colour as it is, edges included', () => {
    const out = blurOverMatte(image(9, 5, () => [22, 27, 34]), 2, [22, 27, 34]);
    expect(new Set(Array.from({ length: 45 }, (_, i) => at(out, i % 9, Math.floor(i / 9)).join()))).toEqual(new Set(['22,27,34,255']));
  });

  it('fades towards the matte at the edges and keeps the middle of a large picture', () => {
    const out = blurOverMatte(image(61, 61, () => [200, 200, 200]), 3, [0, 0, 0]);
    // An edge pixel reads the picture with its own tap and the half of the Gaussian inside:
    // 200 * (0.5 + 0.133 / 2) for a sigma of 3.
    expect(Math.abs(red(out, 0, 30) - 113)).toBeLessThanOrEqual(1);
    expect(red(out, 0, 30)).toBe(red(out, 60, 30));
    expect(Math.abs(red(out, 30, 0) - red(out, 0, 30))).toBeLessThanOrEqual(1);
    expect(red(out, 30, 30)).toBe(200);
  });

  it('spreads a point evenly on every side and keeps its brightness in sum', () => {
    const out = blurOverMatte(image(41, 41, (x, y) => (x === 20 && y === 20 ? [255, 255, 255] : [0, 0, 0])), 1.5, [0, 0, 0]);
    const row = Array.from({ length: 41 }, (_, x) => red(out, x, 20));
    const column = Array.from({ length: 41 }, (_, y) => red(out, 20, y));
    expect(row.slice(0, 20)).toEqual(row.slice(21).reverse());
    expect(column).toEqual(row);
    expect(row[20]).toBeGreaterThan(row[21]);
    let sum = 0;
    for (let y = 0; y < 41; y++) for (let x = 0; x < 41; x++) sum += red(out, x, y);
    expect(Math.abs(sum - 255)).toBeLessThanOrEqual(15);
  });
});

describe('variants of a source', () => {
  const source = jpeg.encode(image(1024, 1024, (x, y) => [x >> 2, y >> 2, 128]), 90).data;

  it('keep the aspect and the colours at the width asked for', () => {
    const decoded = decodeSource(source, 'icon', 'x-icon.jpg');
    const variant = jpeg.decode(encodeVariant(decoded, 64), { useTArray: true });
    expect([variant.width, variant.height]).toEqual([64, 64]);
    const [r, g, b] = at(variant as RgbaImage, 32, 16);
    expect(Math.abs(r - 130)).toBeLessThan(8);
    expect(Math.abs(g - 66)).toBeLessThan(8);
    expect(Math.abs(b - 128)).toBeLessThan(8);
  });

  it('of a band have the band\'s shape at the width asked for', () => {
    const banner = jpeg.encode(image(1376, 768, (x, y) => [x >> 3, y >> 2, 64]), 90).data;
    const variant = jpeg.decode(encodeVariant(decodeSource(banner, 'banner', 'x-banner.jpg'), 1032, { band: { aspect: 3.2 } }), { useTArray: true });
    // 432 rows of the source from row 168, scaled by three quarters.
    expect([variant.width, variant.height]).toEqual([1032, 324]);
    expect(Math.abs(at(variant as RgbaImage, 0, 0)[1] - (168 >> 2))).toBeLessThan(4);
  });

  it('refuse a source of another width than its kind', () => {
    expect(() => decodeSource(source, 'banner', 'x-banner.jpg')).toThrow('web/public/images/x-banner.jpg is 1024 pixels wide; its kind needs 1376');
  });
});
