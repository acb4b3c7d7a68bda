// Built-in artwork of the five built-in titles, served from the page's own origin. It replaces
// a missing or placeholder image of those titles.
import type { CatalogApp } from './types';

export interface CatalogImages {
  bannerUrl: string;
  iconUrl: string;
  screenshots: string[];
}

const BUILTIN_IDS = ['ombertide', 'sodrick', 'mirelay', 'peskwin', 'vantrel'] as const;

function imagesOf(id: string): CatalogImages {
  return {
    bannerUrl: `/images/${id}-banner.jpg`,
    iconUrl: `/images/${id}-icon.jpg`,
    screenshots: [`/images/${id}-shot1.jpg`, `/images/${id}-shot2.jpg`],
  };
}

export const CATALOG_IMAGES: Readonly<Record<string, CatalogImages>> = Object.fromEntries(
  BUILTIN_IDS.map((id) => [id, imagesOf(id)]),
);

const STOCK_IMAGE_HOST: string = __TOVREN_STOCK_IMAGE_HOST__;

// True for an address on the placeholder-image service (the host or one of its subdomains).
export function isStockImageUrl(url: string, stockHost: string = STOCK_IMAGE_HOST): boolean {
  if (stockHost === '') return false;
  try {
    const host = new URL(url.trim()).hostname.toLowerCase();
    const stock = stockHost.toLowerCase();
    return host === stock || host.endsWith(`.${stock}`);
  } catch {
    return false;
  }
}

function needsBuiltin(url: unknown, stockHost: string): boolean {
  return typeof url !== 'string' || url.trim() === '' || isStockImageUrl(url, stockHost);
}

export function applyCatalogImages(app: CatalogApp, stockHost: string = STOCK_IMAGE_HOST): CatalogApp {
  const images = Object.prototype.hasOwnProperty.call(CATALOG_IMAGES, app.id) ? CATALOG_IMAGES[app.id] : undefined;
  if (!images) return app;
  const own = Array.isArray(app.screenshots) && app.screenshots.length > 0 ? app.screenshots : null;
  return {
    ...app,
    bannerUrl: needsBuiltin(app.bannerUrl, stockHost) ? images.bannerUrl : app.bannerUrl,
    iconUrl: needsBuiltin(app.iconUrl, stockHost) ? images.iconUrl : app.iconUrl,
    screenshots: own ?? [...images.screenshots],
  };
}
