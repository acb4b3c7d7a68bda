// The page's layers and which may import which: web/app (the composition root) → the features →
// web/frame (the base). The entry files at the top of web/ may use any layer; web/test holds
// test helpers for the layers above the base and may itself use only the base; web/scripts is
// build-time code that reads the base's tables. The base has no index: every file imports the base's
// modules by their own paths, so one import names where its code lives. Fakes live in web/test or in a `testing/` folder
// of their area, and only tests reach them. Paths are relative to web/.
import { posix } from 'node:path';

export const FEATURES = ['devhub', 'community', 'admin'] as const;

type Layer = 'entry' | 'app' | 'frame' | 'test' | 'scripts' | (typeof FEATURES)[number];

const FOLDERS: readonly Layer[] = ['app', 'frame', 'test', 'scripts', ...FEATURES];

const MAY_IMPORT: Record<Exclude<Layer, 'entry'>, readonly Layer[]> = {
  app: ['app', ...FEATURES, 'frame', 'test'],
  devhub: ['devhub', 'frame', 'test'],
  community: ['community', 'frame', 'test'],
  admin: ['admin', 'frame', 'test'],
  frame: ['frame'],
  test: ['frame', 'test'],
  scripts: ['scripts', 'frame'],
};

// A path whose first segment is a layer folder belongs to it (a bare folder name is its index);
// any other single segment is an entry file; anything else is outside every layer.
export function layerOf(path: string): Layer | null {
  const segments = path.split('/');
  const top = segments[0] as Layer;
  if (FOLDERS.includes(top)) return top;
  if (segments.length === 1 && segments[0] !== '..') return 'entry';
  return null;
}

export function resolveImport(from: string, specifier: string): string {
  return posix.normalize(posix.join(posix.dirname(from), specifier));
}

// Static and dynamic imports, re-exports, `typeof import(…)` and the module paths given to the
// test runner's mocks: every way a file can reach another by a relative path.
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(?\s*|\bvi\.(?:mock|doMock|unmock|importActual)\s*\(\s*)(['"])(\.{1,2}\/[^'"]*|\.{1,2})\1/g;

export function relativeSpecifiers(source: string): string[] {
  return [...source.matchAll(SPECIFIER)].map((match) => match[2]);
}

// Test files, and the helpers in web/test and in any `testing/` folder, which exist only for them.
// An import names a test file without its extension.
export function isTestCode(path: string): boolean {
  const segments = path.split('/');
  return /\.(test(\.tsx?)?|e2e(\.ts)?)$/.test(path) || segments[0] === 'test' || segments.includes('testing');
}

// Why `from` may not import `specifier`, naming both, or null when the import is allowed.
export function importProblem(from: string, specifier: string): string | null {
  const source = layerOf(from);
  if (source === null) return unlayered(from);
  const target = resolveImport(from, specifier);
  if (isTestCode(target) && !isTestCode(from)) {
    return `web/${from} imports '${specifier}', which is test code; only tests may import web/test and testing/ folders`;
  }
  if (target === 'frame' || target === 'frame/index') {
    return `web/${from} imports '${specifier}', the base's folder; the base has no index: import its modules by their own paths`;
  }
  if (source === 'entry') return null;
  const reached = layerOf(target);
  if (reached !== null && MAY_IMPORT[source].includes(reached)) return null;
  const where = reached === null ? 'outside every layer' : reached === 'entry' ? 'the entry files' : `web/${reached}`;
  return `web/${from} imports '${specifier}' from ${where}; web/${source} may import only from ${MAY_IMPORT[source].map((layer) => `web/${layer}`).join(', ')}`;
}

function unlayered(path: string): string {
  return `web/${path} is in no layer of the page (add its folder to web/test/layer_rules.ts)`;
}

export interface SourceFile {
  path: string;
  source: string;
}

export function layerProblems(files: readonly SourceFile[]): string[] {
  return files.flatMap((file) => {
    if (layerOf(file.path) === null) return [unlayered(file.path)];
    return relativeSpecifiers(file.source)
      .map((specifier) => importProblem(file.path, specifier))
      .filter((problem): problem is string => problem !== null);
  });
}
