// Fetches pictures ahead of the view that shows them. A view drawn once they are in finds them in
// the engine's memory cache and knows their sizes at its first layout; a picture arriving after
// that layout makes the engine lay the whole page out again.
import type { ImageAttributes } from './image_variants';

// Settles when every picture has loaded or failed; never rejects. The same candidate is chosen
// as the view's <img> will choose, from the same srcset and sizes.
export function preloadPictures(pictures: readonly ImageAttributes[]): Promise<void> {
  const seen = new Set<string>();
  const loads: Promise<void>[] = [];
  for (const { src, srcSet, sizes } of pictures) {
    if (!src) continue;
    const key = `${src}\n${srcSet ?? ''}\n${sizes ?? ''}`;
    if (seen.has(key)) continue;
    seen.add(key);
    loads.push(
      new Promise<void>((resolve) => {
        const image = new Image();
        image.onload = image.onerror = () => resolve();
        if (sizes) image.sizes = sizes;
        if (srcSet) image.srcset = srcSet;
        image.src = src;
      }),
    );
  }
  return Promise.all(loads).then(() => undefined);
}
