// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { importProblem, layerProblems, relativeSpecifiers, type SourceFile } from './layer_rules';

const WEB = fileURLToPath(new URL('..', import.meta.url));

function pageSources(): SourceFile[] {
  return readdirSync(WEB, { recursive: true, encoding: 'utf8' })
    .map((path) => path.split('\\').join('/'))
    .filter((path) => /\.tsx?$/.test(path) && !/^(node_modules|dist)\//.test(path))
    .sort()
    .map((path) => ({ path, source: readFileSync(join(WEB, path), 'utf8') }));
}

describe('relativeSpecifiers', () => {
  it.each([
    ['a named import', "import { a, type B } from './a';", ['./a']],
    ['an import over several lines', "import {\n  a,\n  b,\n} from '../../frame';", ['../../frame']],
    ['a style sheet', "import './index.css';", ['./index.css']],
    ['a re-export', "export * from './native/types';\nexport { x } from '../x';", ['./native/types', '../x']],
    ['a dynamic import', "const m = await import('../api/client');", ['../api/client']],
    ['a type query', "type M = typeof import('./framework/core');", ['./framework/core']],
    ['a mocked module', "vi.mock('../../community/use_voice', async () => ({}));", ['../../community/use_voice']],
    ['the original of a mocked module', "await vi.importActual('../native/bridge');", ['../native/bridge']],
    ['double quotes', 'import x from "../y";', ['../y']],
    ['a parent folder alone', "import { a } from '..';", ['..']],
    ['packages', "import { useState } from 'react';\nimport { vi } from 'vitest';", []],
    ['a text that only looks like one', "const text = 'loaded from ./cache';", []],
  ])('%s', (_name, source, expected) => expect(relativeSpecifiers(source)).toEqual(expected));
});

describe('importProblem', () => {
  it.each([
    ['the base within itself', 'frame/sidebar/Sidebar.tsx', '../voice/VoiceWidget', true],
    ['the base from a file that shares a feature name', 'frame/api/client.ts', './community', true],
    ['the base from the test fakes', 'frame/ai/ai_test_fakes.ts', '../../test/api_fakes', true],
    ['a feature from the base', 'devhub/feedback/useFeedbackActions.ts', '../../frame/ai/ai_service', true],
    ['a feature from the base index', 'community/CommunityChat.tsx', '../frame', true],
    ['a feature within itself', 'devhub/DeveloperHub.tsx', './board/KanbanBoard', true],
    ['the root from a feature', 'app/AppShell.tsx', '../devhub/DeveloperHub', true],
    ['the root from the base', 'app/AppShell.tsx', '../frame/shell/navigation', true],
    ['the entry from the root', 'main.tsx', './app/AppShell', true],
    ['a build script from the base', 'scripts/catalog_image_sizes.ts', '../frame/catalog/image_variants', true],
    ['the entry files from a build script', 'vite.config.ts', './scripts/chunk_budget.ts', true],
    ['the base from a feature', 'frame/sidebar/Sidebar.tsx', '../../community/VoiceWidget', false],
    ['the base from the root', 'frame/index.ts', '../app/AppShell', false],
    ['the base from the entry files', 'frame/storage/page_storage.ts', '../../main', false],
    ['the base from the web folder itself', 'frame/index.ts', '..', false],
    ['a feature from another', 'devhub/AssistantPanel.tsx', '../community/tour_steps', false],
    ['a feature from the root', 'admin/AdminStudio.tsx', '../app/AppShell', false],
    ['the base from a build script', 'frame/catalog/catalog_images.ts', '../../scripts/chunk_budget', false],
    ['a build script from a feature', 'scripts/chunk_budget.ts', '../devhub/DeveloperHub', false],
    ['a feature through a mock of another', 'admin/AdminStudio.test.tsx', '../devhub/DeveloperHub', false],
    ['the root from the entry files', 'app/AppShell.tsx', '../main', false],
    ['the test fakes from a feature', 'test/api_fakes.ts', '../devhub/ai_service', false],
    ['a file outside the page', 'frame/api/client.ts', '../../../tests/webapi/server', false],
    ['a folder in no layer', 'studio/StudioView.tsx', '../frame', false],
  ])('%s: %s → %s', (_name, from, specifier, allowed) => {
    const problem = importProblem(from, specifier);
    if (allowed) expect(problem).toBeNull();
    else expect(problem).toContain(`web/${from}`);
  });

  it('names the file, the import and what the file may use', () => {
    expect(importProblem('frame/sidebar/Sidebar.tsx', '../../community/VoiceWidget')).toBe(
      "web/frame/sidebar/Sidebar.tsx imports '../../community/VoiceWidget' from web/community; web/frame may import only from web/frame, web/test",
    );
  });
});

describe('layerProblems', () => {
  it('reports each wrong import and each file outside the layers, and nothing else', () => {
    const files = [
      { path: 'frame/a.ts', source: "import { b } from '../devhub/b';\nimport { c } from './c';" },
      { path: 'devhub/b.ts', source: "import { a } from '../frame/a';" },
      { path: 'studio/d.ts', source: '' },
    ];
    expect(layerProblems(files)).toEqual([
      "web/frame/a.ts imports '../devhub/b' from web/devhub; web/frame may import only from web/frame, web/test",
      'web/studio/d.ts is in no layer of the page (add its folder to web/test/layer_rules.ts)',
    ]);
  });
});

describe('the page', () => {
  const files = pageSources();

  it('is read whole', () => {
    const paths = files.map((file) => file.path);
    expect(paths).toEqual(expect.arrayContaining(['test/layers.test.ts', 'main.tsx', 'app/AppShell.tsx', 'frame/index.ts', 'devhub/DeveloperHub.tsx', 'community/CommunityChat.tsx', 'admin/AdminStudio.tsx']));
    expect(paths.some((path) => path.startsWith('node_modules/'))).toBe(false);
  });

  it('imports only downwards: the root → the features → the base, no feature from another', () => {
    // This file's fixtures are wrong imports on purpose.
    expect(layerProblems(files.filter((file) => file.path !== 'test/layers.test.ts'))).toEqual([]);
  });
});
