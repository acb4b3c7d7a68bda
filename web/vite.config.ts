import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { brotliCompressSync, constants as zlib } from 'node:zlib';

// Prints the brotli size of each script chunk: the main chunk decides how fast the launcher's
// window shows its first frame, so keep an eye on it.
function brotliSizes(): Plugin {
  return {
    name: 'tovren-brotli-sizes',
    apply: 'build',
    generateBundle(_options, bundle) {
      for (const file of Object.values(bundle)) {
        if (file.type !== 'chunk') continue;
        const bytes = brotliCompressSync(Buffer.from(file.code), {
          params: { [zlib.BROTLI_PARAM_QUALITY]: 11 },
        }).length;
        const label = file.isEntry ? 'main chunk' : 'chunk';
        console.log(`${label} ${file.fileName}: ${(file.code.length / 1024).toFixed(1)} kB, brotli ${(bytes / 1024).toFixed(1)} kB`);
      }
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
  plugins: [react(), brotliSizes()],
  base: '/',
  define: Object.fromEntries(Object.entries(deployment).map(([k, v]) => [k, JSON.stringify(v)])),
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The web view is Chromium 102 (Qt WebEngine 6.4).
    target: 'chrome102',
    assetsInlineLimit: 0,
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
    // CI machines run the native suites alongside; a busy two-core machine must not fail a
    // test for being slow.
    testTimeout: 30000,
  },
});
