// What the launcher update dialog shows for a download in progress.
import { formatBytes } from '../title/header_rules';

// Sizes here read "0 B" when there is nothing to tell, never an empty text.
export function formatUpdateSize(bytes: number | null | undefined): string {
  return formatBytes(bytes) || '0 B';
}

// A sliver of the bar stays visible from the first payload on, and the bar never overflows its track.
export function progressBarPercent(percentage: number): number {
  if (!Number.isFinite(percentage)) return 5;
  return Math.min(100, Math.max(5, percentage));
}

export function stageText(stage: string): string {
  return stage === 'restarting' ? 'Restarting launcher to apply update...' : 'Downloading release binary...';
}
