import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { catalogImageVariants } from './scripts/catalog_image_variants.ts';
import { brotliSize, checkFirstScreen, FIRST_CHUNK_BUDGET } from './scripts/chunk_budget.ts';
import { eagerModuleBodies, type SyntaxNode } from './scripts/eager_module_bodies.ts';

const WEB_ROOT = fileURLToPath(new URL('.', import.meta.url));

// Fails the build when the first screen's page code passes its budget or holds a view or dialog
// that should load on first use: that code decides how fast the launcher's window shows its
// first frame and how much it holds at idle. Prints the first screen's brotli size in one line;
// at Vite's "info" log level (`npm run build -w web`) also the size of each script chunk. The
// launcher's build asks for "warn" (cmake/web.cmake), so that it prints no chunk tables.
function firstScreenBudget(): Plugin {
  let chunkTable = true;
  return {
    name: 'tovren-first-screen-budget',
    apply: 'build',
    configResolved(config) {
      chunkTable = config.logLevel === 'info';
    },
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).flatMap((file) =>
        file.type === 'chunk'
          ? [{ fileName: file.fileName, isEntry: file.isEntry, code: file.code, imports: file.imports, moduleIds: Object.keys(file.modules) }]
          : [],
      );
      const sizes = new Map(chunks.map((chunk) => [chunk.code, brotliSize(chunk.code)]));
      const result = checkFirstScreen(chunks, WEB_ROOT, (code) => sizes.get(code) ?? brotliSize(code));
      const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} kB`;
      if (chunkTable) {
        for (const chunk of chunks) {
          const first = result.firstScreen.find((entry) => entry.fileName === chunk.fileName);
          const label = !first ? 'chunk' : first.packagesOnly ? 'first screen, packages' : 'first screen';
          console.log(`${label} ${chunk.fileName}: ${kb(chunk.code.length)}, brotli ${kb(sizes.get(chunk.code)!)}`);
        }
      }
      const packages = result.firstScreen.filter((chunk) => chunk.packagesOnly).reduce((sum, chunk) => sum + chunk.brotli, 0);
      console.log(`Page built: first screen page code brotli ${kb(result.pageBrotli)} of ${kb(FIRST_CHUNK_BUDGET)}, packages beside it ${kb(packages)}, ${chunks.length} chunks`);
      if (result.problems.length > 0) this.error(`first-screen budget: ${result.problems.join('; ')}`);
    },
  };
}

// boot.ts starts the keyring reads. As an entry of its own with a script tag ahead of the page's,
// it runs as soon as its few imports are in, not after React's chunk has arrived and compiled;
// the page's entry imports it as well, and a module runs once. Its imports are asked for right
// after it, ahead of the page's own chunks, which would otherwise be served and compiled first.
function bootEntryFirst(): Plugin {
  return {
    name: 'tovren-boot-entry-first',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, context) {
        const boot = Object.values(context.bundle ?? {}).find((file) => file.type === 'chunk' && file.isEntry && file.name === 'boot');
        if (!boot || boot.type !== 'chunk' || !html.includes('<script type="module"')) {
          throw new Error('the build has no boot entry or the page no module script');
        }
        const bootGraph: string[] = [];
        const collect = (fileName: string) => {
          const chunk = context.bundle?.[fileName];
          if (chunk?.type !== 'chunk' || bootGraph.includes(fileName)) return;
          bootGraph.push(fileName);
          chunk.imports.forEach(collect);
        };
        boot.imports.forEach(collect);
        const preload = (fileName: string) => `<link rel="modulepreload" crossorigin href="/${fileName}">`;
        // Vite writes each tag on a line of its own; the boot chunk's preloads move up.
        const moved = new Set([boot.fileName, ...bootGraph].map(preload));
        const page = html
          .split('\n')
          .filter((line) => !moved.has(line.trim()))
          .join('\n');
        const pageScript = page.indexOf('<script type="module"');
        // Right before the page's script: after the content policy, and run ahead of the page.
        const first = [`<script type="module" crossorigin src="/${boot.fileName}"></script>`, ...bootGraph.map(preload)];
        return `${page.slice(0, pageScript)}${first.join('\n    ')}\n    ${page.slice(pageScript)}`;
      },
    },
  };
}

// The bundler's CommonJS module bodies (React's) as function expressions, which the web view
// compiles once instead of twice (see scripts/eager_module_bodies.ts).
function eagerCommonJsBodies(): Plugin {
  return {
    name: 'tovren-eager-module-bodies',
    apply: 'build',
    renderChunk(code) {
      const rewritten = eagerModuleBodies(code, this.parse(code) as unknown as SyntaxNode);
      return rewritten === code ? null : { code: rewritten, map: null };
    },
  };
}

// Deployment values come from the CMake cache (see the top-level CMakeLists.txt) through the
// environment, so the page and the native side always agree on them.
const deployment = {
  __TOVREN_API_BASE_URL__: process.env.TOVREN_API_BASE_URL ?? 'https://api.tovren.invalid/api',
  __TOVREN_P4_DEFAULT_HOST__: process.env.TOVREN_P4_DEFAULT_HOST ?? '203.0.113.10',
  __TOVREN_MAINTAINER_NAME__: process.env.TOVREN_MAINTAINER_NAME ?? 'Tovren Maintainer',
  __TOVREN_STOCK_IMAGE_HOST__: process.env.TOVREN_STOCK_IMAGE_HOST ?? 'images.tovren.invalid',
  __TOVREN_DOWNLOAD_HOST__: process.env.TOVREN_DOWNLOAD_HOST ?? 'downloads.tovren.invalid',
};

export default defineConfig({
  plugins: [react(), eagerCommonJsBodies(), firstScreenBudget(), bootEntryFirst(), catalogImageVariants(join(WEB_ROOT, 'public/images'), join(WEB_ROOT, 'node_modules/.cache/catalog-images'))],
  base: '/',
  define: Object.fromEntries(Object.entries(deployment).map(([k, v]) => [k, JSON.stringify(v)])),
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The web view is Chromium 102 (Qt WebEngine 6.4).
    target: 'chrome102',
    assetsInlineLimit: 0,
    rolldownOptions: {
      input: { index: join(WEB_ROOT, 'index.html'), boot: join(WEB_ROOT, 'boot.ts') },
      // The bundler's table of slow plugins: ours are slow on purpose (the first build makes every
      // catalogue picture variant and measures each chunk's Brotli size), so it would print on
      // every build without telling anything new.
      checks: { bundlerTimings: false },
      output: {
        // React is the same for every build of the page; the budget is for our own code.
        codeSplitting: { groups: [{ name: 'react', test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ }] },
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
    // CI machines run the native suites alongside; a busy two-core machine must not fail a
    // test for being slow.
    testTimeout: 30000,
    setupFiles: ['./test/setup.ts'],
  },
});
