import { describe, expect, it } from 'vitest';
import { catalogImage, isBlurredByBuild, shapedUses, sourceKind, variantWidths } from './image_variants';

describe('catalogImage', () => {
  it.each([
    ['a library icon', '/images/ombertide-icon.jpg', 'icon', {
      src: '/images/ombertide-icon-128w.jpg',
      srcSet: '/images/ombertide-icon-64w.jpg 64w, /images/ombertide-icon-128w.jpg 128w',
      sizes: '48px',
    }],
    ['the banner, up to its full size', '/images/mirelay-banner.jpg', 'banner', {
      src: '/images/mirelay-banner-1032w.jpg',
      srcSet: '/images/mirelay-banner-688w.jpg 688w, /images/mirelay-banner-1032w.jpg 1032w, /images/mirelay-banner.jpg 1376w',
      sizes: 'calc(100vw - 256px)',
    }],
    ['a backdrop of a screenshot, blurred by the build', ' /images/vantrel-shot2.jpg ', 'blurredBackdrop', { src: '/images/vantrel-shot2-172w-blurredBackdrop.jpg' }],
    ['the middle band of a banner, for a wide header', '/images/mirelay-banner.jpg', 'bannerBand', {
      src: '/images/mirelay-banner-1376w-bannerBand.jpg',
      srcSet: '/images/mirelay-banner-688w-bannerBand.jpg 688w, /images/mirelay-banner-1032w-bannerBand.jpg 1032w, /images/mirelay-banner-1376w-bannerBand.jpg 1376w',
      sizes: 'calc(100vw - 256px)',
    }],
    ['a banner of the web API, for a wide header', 'https://cdn.example.test/a-banner.jpg', 'bannerBand', { src: 'https://cdn.example.test/a-banner.jpg' }],
    ['a banner backdrop the view blurs', '/images/vantrel-banner.jpg', 'backdrop', {
      src: '/images/vantrel-banner-344w.jpg',
      srcSet: '/images/vantrel-banner-344w.jpg 344w',
      sizes: '344px',
    }],
    ['a screenshot strip', '/images/peskwin-shot1.jpg', 'thumb', {
      src: '/images/peskwin-shot1-344w.jpg',
      srcSet: '/images/peskwin-shot1-172w.jpg 172w, /images/peskwin-shot1-344w.jpg 344w',
      sizes: '130px',
    }],
    ['a use its kind is not made for', '/images/sodrick-icon.jpg', 'banner', { src: '/images/sodrick-icon.jpg' }],
    ['a picture of the web API', 'https://cdn.example.test/a-icon.jpg', 'icon', { src: 'https://cdn.example.test/a-icon.jpg' }],
    ['a page picture of no known kind', '/images/logo.jpg', 'icon', { src: '/images/logo.jpg' }],
    ['a picture in a sub-folder', '/images/old/ombertide-icon.jpg', 'icon', { src: '/images/old/ombertide-icon.jpg' }],
    ['no picture', '   ', 'icon', {}],
    ['not a text', 7, 'icon', {}],
  ] as const)('%s', (_name, url, use, expected) => expect(catalogImage(url, use)).toEqual(expected));
});

describe('isBlurredByBuild', () => {
  it.each([
    ['a built-in screenshot behind the carousel', '/images/vantrel-shot2.jpg', 'blurredBackdrop', true],
    ['a screenshot of the web API', 'https://cdn.example.test/a-shot1.jpg', 'blurredBackdrop', false],
    ['a banner, which has no build-blurred use', '/images/vantrel-banner.jpg', 'blurredBackdrop', false],
    ['a use the view blurs itself', '/images/vantrel-banner.jpg', 'backdrop', false],
    ['no picture', '', 'blurredBackdrop', false],
  ] as const)('%s: %s', (_name, url, use, expected) => expect(isBlurredByBuild(url, use)).toBe(expected));
});

describe('sources', () => {
  it.each([
    ['ombertide-icon', 'icon'],
    ['new-title-banner', 'banner'],
    ['vantrel-shot12', 'shot'],
    ['icon', null],
    ['ombertide-poster', null],
    ['Ombertide-icon', null],
  ])('%s is of kind %s', (name, kind) => expect(sourceKind(name)).toBe(kind));

  it('each kind is made once in every width its uses need', () => {
    expect([variantWidths('icon'), variantWidths('banner'), variantWidths('shot')]).toEqual([
      [64, 128],
      [344, 688, 1032],
      [172, 344, 688, 1032],
    ]);
    expect([shapedUses('icon'), shapedUses('banner'), shapedUses('shot')]).toEqual([[], ['bannerBand'], ['blurredBackdrop']]);
  });
});
