import { afterEach, describe, expect, it, vi } from 'vitest';
import { preloadPictures } from './picture_preload';

// Image stand-ins that record what was asked of them and load when told.
class FakeImage {
  static made: FakeImage[] = [];
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  assigned: string[] = [];
  set sizes(value: string) {
    this.assigned.push(`sizes=${value}`);
  }
  set srcset(value: string) {
    this.assigned.push(`srcset=${value}`);
  }
  set src(value: string) {
    this.assigned.push(`src=${value}`);
  }
  constructor() {
    FakeImage.made.push(this);
  }
}

afterEach(() => {
  vi.unstubAllGlobals();
  FakeImage.made = [];
});

describe('preloadPictures', () => {
  it('asks for each picture once, choosing as its view will, and settles when all have loaded or failed', async () => {
    vi.stubGlobal('Image', FakeImage);
    let settled = false;
    const done = preloadPictures([
      { src: '/images/a-1032w.jpg', srcSet: '/images/a-688w.jpg 688w, /images/a-1032w.jpg 1032w', sizes: '50vw' },
      { src: '/images/b.jpg' },
      { src: '/images/b.jpg' },
      {},
    ]).then(() => (settled = true));
    expect(FakeImage.made.map((image) => image.assigned)).toEqual([
      ['sizes=50vw', 'srcset=/images/a-688w.jpg 688w, /images/a-1032w.jpg 1032w', 'src=/images/a-1032w.jpg'],
      ['src=/images/b.jpg'],
    ]);
    FakeImage.made[0].onload?.();
    await Promise.resolve();
    expect(settled).toBe(false);
    FakeImage.made[1].onerror?.();
    await done;
    expect(settled).toBe(true);
  });

  it('settles at once for no pictures', async () => {
    await expect(preloadPictures([])).resolves.toBeUndefined();
  });
});
