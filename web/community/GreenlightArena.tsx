// The Greenlight view the shell mounts.
export { GreenlightArena } from './greenlight/GreenlightArena';
