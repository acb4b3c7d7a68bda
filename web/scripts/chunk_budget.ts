// The page build's budget for what the first screen loads: the page code in the entry chunk and
// the chunks it imports statically, at most FIRST_CHUNK_BUDGET bytes after brotli, and none of
// the views or dialogs that load on first use. Packages (React) sit in a chunk of their own,
// reported beside the budget.
import { brotliCompressSync, constants } from 'node:zlib';

export const FIRST_CHUNK_BUDGET = 62 * 1024;

// Page code the first screen may hold although it lives in a feature folder: plain data.
const FIRST_SCREEN_ALLOWED = ['community/tour_steps.ts'];

export interface BuiltChunk {
  fileName: string;
  isEntry: boolean;
  code: string;
  imports: string[];
  // Module ids as the bundler gives them: absolute paths, or virtual ids starting with \0.
  moduleIds: string[];
}

interface ChunkSizes {
  fileName: string;
  bytes: number;
  brotli: number;
  packagesOnly: boolean;
}

export interface BudgetResult {
  firstScreen: ChunkSizes[];
  pageBrotli: number;
  problems: string[];
}

export function brotliSize(code: string): number {
  return brotliCompressSync(Buffer.from(code), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}

// The module's path inside web/ ("frame/ui/Icon.tsx"), or null for a package or a virtual module.
export function pageModulePath(id: string, webRoot: string): string | null {
  const path = id.split('?')[0].split('\\').join('/');
  const root = webRoot.split('\\').join('/').replace(/\/$/, '') + '/';
  if (path.startsWith('\0') || path.includes('/node_modules/') || !path.startsWith(root)) return null;
  return path.slice(root.length);
}

// Why a module of the page may not be on the first screen, or null when it may.
export function firstScreenProblem(path: string): string | null {
  if (FIRST_SCREEN_ALLOWED.includes(path)) return null;
  const feature = /^(devhub|community|admin)\//.exec(path)?.[1];
  if (feature) return `web/${path} (web/${feature} loads on first use)`;
  // Dialogs are their components; a plain hook or rule beside them may serve the first screen.
  if (/^frame\/dialogs\/.*\.tsx$/.test(path) || /(Modal|Dialog|Viewer)\.tsx$/.test(path)) return `web/${path} (dialogs load on first use)`;
  return null;
}

// The entry chunk and everything it imports statically, in load order.
function firstScreenChunks(chunks: BuiltChunk[]): BuiltChunk[] {
  const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
  const seen: BuiltChunk[] = [];
  const visit = (chunk: BuiltChunk | undefined) => {
    if (!chunk || seen.includes(chunk)) return;
    seen.push(chunk);
    for (const name of chunk.imports) visit(byName.get(name));
  };
  for (const chunk of chunks) if (chunk.isEntry) visit(chunk);
  return seen;
}

export function checkFirstScreen(chunks: BuiltChunk[], webRoot: string, sizeOf: (code: string) => number = brotliSize, budget = FIRST_CHUNK_BUDGET): BudgetResult {
  const problems: string[] = [];
  const firstScreen = firstScreenChunks(chunks).map((chunk) => {
    const pages = chunk.moduleIds.map((id) => pageModulePath(id, webRoot)).filter((path): path is string => path !== null);
    for (const path of pages) {
      const problem = firstScreenProblem(path);
      if (problem) problems.push(`${chunk.fileName} holds ${problem}: mount it through lazyComponent where it is mounted`);
    }
    return { fileName: chunk.fileName, bytes: chunk.code.length, brotli: sizeOf(chunk.code), packagesOnly: pages.length === 0 };
  });
  if (!chunks.some((chunk) => chunk.isEntry)) problems.push('the build has no entry chunk');
  const pageBrotli = firstScreen.filter((chunk) => !chunk.packagesOnly).reduce((sum, chunk) => sum + chunk.brotli, 0);
  if (pageBrotli > budget) {
    const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;
    problems.push(
      `the first screen's page code is ${kb(pageBrotli)} after brotli, over its budget of ${kb(budget)}: ` +
        'load what the first screen does not need on first use (see "The first screen" in web/README.md)',
    );
  }
  return { firstScreen, pageBrotli, problems };
}
