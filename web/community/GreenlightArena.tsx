// The Greenlight view the shell mounts.
export { GreenlightArena, type GreenlightArenaProps } from './greenlight/GreenlightArena';
