// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { checkFirstScreen, firstScreenProblem, pageModulePath, type BuiltChunk } from './chunk_budget';

const ROOT = '/src/web';
const KB = 1024;

// Sizes stand for brotli sizes: each chunk's code is as many characters as its size in bytes.
function chunk(fileName: string, kb: number, modules: string[], fields: Partial<BuiltChunk> = {}): BuiltChunk {
  return { fileName, isEntry: false, code: 'x'.repeat(Math.round(kb * KB)), imports: [], moduleIds: modules, ...fields };
}
const entry = (kb: number, modules: string[], imports: string[] = []) => chunk('index.js', kb, modules, { isEntry: true, imports });
const react = chunk('react.js', 57, ['/src/node_modules/react-dom/index.js', '/src/node_modules/react/index.js']);
const check = (chunks: BuiltChunk[]) => checkFirstScreen(chunks, ROOT, (code) => code.length);

describe('pageModulePath', () => {
  it.each([
    ['a page module', '/src/web/frame/ui/Icon.tsx', 'frame/ui/Icon.tsx'],
    ['a module with a query', '/src/web/index.css?used', 'index.css'],
    ['a package', '/src/node_modules/react/index.js', null],
    ['a package inside the page folder', '/src/web/node_modules/x/index.js', null],
    ['a virtual module', '\0vite/preload-helper.js', null],
    ['a file outside the page', '/src/tests/e2e/x.ts', null],
  ])('%s', (_name, id, expected) => expect(pageModulePath(id, ROOT)).toBe(expected));
});

describe('firstScreenProblem', () => {
  it.each([
    ['the shell', 'app/AppShell.tsx', false],
    ['the sidebar', 'frame/sidebar/Sidebar.tsx', false],
    ['the tour steps (data)', 'community/tour_steps.ts', false],
    ['the developer hub', 'devhub/DeveloperHub.tsx', true],
    ['a rule of the hub', 'devhub/hub/hub_rules.ts', true],
    ['a community view', 'community/BrowseCatalog.tsx', true],
    ['the studio', 'admin/AdminStudio.tsx', true],
    ['a dialog of the base', 'frame/auth/LoginModal.tsx', true],
    ['a dialog tab', 'frame/dialogs/settings/AccountTab.tsx', true],
    ['a hook kept beside the dialogs', 'frame/dialogs/settings/useTimedSlot.ts', false],
    ['a viewer', 'frame/title/ScreenshotViewer.tsx', true],
    ['a dialog of a view', 'frame/title/KnownIssuesDialog.tsx', true],
  ])('%s', (_name, path, refused) => expect(firstScreenProblem(path) !== null).toBe(refused));
});

describe('checkFirstScreen', () => {
  it('passes page code within the budget and keeps the packages out of it', () => {
    const result = check([entry(59, ['/src/web/main.tsx'], ['react.js']), react, chunk('DeveloperHub.js', 80, ['/src/web/devhub/DeveloperHub.tsx'])]);
    expect(result.problems).toEqual([]);
    expect(result.pageBrotli).toBe(59 * KB);
    expect(result.firstScreen.map((c) => [c.fileName, c.packagesOnly])).toEqual([
      ['index.js', false],
      ['react.js', true],
    ]);
  });

  it('fails page code over the budget, counting chunks the entry imports statically', () => {
    const shared = chunk('shared.js', 20, ['/src/web/frame/api/client.ts']);
    const result = check([entry(43, ['/src/web/main.tsx'], ['shared.js', 'react.js']), shared, react]);
    expect(result.pageBrotli).toBe(63 * KB);
    expect(result.problems).toEqual([expect.stringContaining("the first screen's page code is 63.0 KB after brotli, over its budget of 62.0 KB")]);
  });

  it('names each view or dialog that should load on first use', () => {
    const result = check([entry(30, ['/src/web/main.tsx', '/src/web/devhub/DeveloperHub.tsx', '/src/web/frame/dialogs/SettingsModal.tsx']), react]);
    expect(result.problems).toEqual([
      'index.js holds web/devhub/DeveloperHub.tsx (web/devhub loads on first use): mount it through lazyComponent where it is mounted',
      'index.js holds web/frame/dialogs/SettingsModal.tsx (dialogs load on first use): mount it through lazyComponent where it is mounted',
    ]);
  });

  it('fails a build without an entry', () => {
    expect(check([react]).problems).toEqual(['the build has no entry chunk']);
  });
});
