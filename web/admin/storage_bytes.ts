// The studio's size text: base 1024, two decimals, "TB" for anything larger.
const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

export function formatStorageBytes(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !(bytes > 0)) return '0 B';
  // Counted rather than taken from a logarithm, which lands just below the exact powers.
  let index = 0;
  while (index < UNITS.length - 1 && bytes >= 1024 ** (index + 1)) index++;
  return `${(bytes / 1024 ** index).toFixed(2)} ${UNITS[index]}`;
}
