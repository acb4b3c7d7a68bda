// The catalogue view the shell mounts.
export { BrowseCatalog } from './catalog/BrowseCatalog';
