// A title's executable stays inside its install folder. Its path is the title owner's
// catalogue metadata, so it is checked before a package is installed (the relative path) and
// before a game is started (the path recorded at install). The launcher checks both again
// itself, links resolved; these are the page's own words for the same refusals.

const SEPARATOR = /[\\/]/;

// The path's parts once "." and ".." are resolved; null when ".." climbs above its start.
function parts(path: string): string[] | null {
  const kept: string[] = [];
  for (const part of path.split(SEPARATOR)) {
    if (part === '' || part === '.') continue;
    if (part !== '..') kept.push(part);
    else if (kept.pop() === undefined) return null;
  }
  return kept;
}

const rooted = (path: string) => SEPARATOR.test(path.charAt(0));

// Absolute, drive- or network-prefixed, climbing out, naming a folder or nothing: refused.
export function installPathRefusal(executableRelativePath: string): string | null {
  const path = executableRelativePath;
  const prefixed = rooted(path) || /^[A-Za-z]:/.test(path) || path.includes('\0');
  const inside = prefixed ? null : parts(path);
  if (inside && inside.length > 0 && !SEPARATOR.test(path.charAt(path.length - 1))) return null;
  return `Refused executable path "${path}": a title's executable must be a relative path inside its install folder.`;
}

export function launchPathRefusal(installDir: string, executablePath: string): string | null {
  const folder = parts(installDir);
  const executable = parts(executablePath);
  const inside =
    folder !== null &&
    executable !== null &&
    rooted(installDir) === rooted(executablePath) &&
    executable.length > folder.length &&
    folder.every((part, index) => executable[index] === part);
  return inside ? null : `Refused to launch "${executablePath}": it leads outside the title's install folder "${installDir}".`;
}
