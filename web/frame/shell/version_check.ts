// Whether the web API offers a newer launcher than the one running.
import type { LauncherRelease } from '../api/types';

export const FALLBACK_VERSION = '0.1.36';

function versionPieces(text: string): number[] {
  const stripped = text.startsWith('v') ? text.slice(1) : text;
  return stripped.split('.').map((piece) => {
    const digits = /^\d+/.exec(piece);
    return digits ? Number.parseInt(digits[0], 10) : 0;
  });
}

export function isNewerVersion(a: string, b: string): boolean {
  const left = versionPieces(a);
  const right = versionPieces(b);
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    const x = left[i] ?? 0;
    const y = right[i] ?? 0;
    if (x !== y) return x > y;
  }
  return false;
}

export async function checkForUpdate(
  version: string,
  getLatest: () => Promise<LauncherRelease | null>,
): Promise<LauncherRelease | null> {
  try {
    const release = await getLatest();
    return release && typeof release.version === 'string' && isNewerVersion(release.version, version) ? release : null;
  } catch {
    return null;
  }
}
