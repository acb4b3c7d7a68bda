// The catalogue view the shell mounts.
export { BrowseCatalog, type BrowseCatalogProps } from './catalog/BrowseCatalog';
