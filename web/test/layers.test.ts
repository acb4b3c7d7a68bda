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
    ['a feature from the base', 'devhub/feedback/useFeedbackActions.ts', '../../frame/ai/ai_service', true],
    ['a feature within itself', 'devhub/DeveloperHub.tsx', './board/KanbanBoard', true],
    ['the root from a feature', 'app/AppShell.tsx', '../devhub/DeveloperHub', true],
    ['the root from the base', 'app/AppShell.tsx', '../frame/shell/navigation', true],
    ['the entry from the root', 'main.tsx', './app/AppShell', true],
    ['a build script from the base', 'scripts/catalog_image_sizes.ts', '../frame/catalog/image_variants', true],
    ['the entry files from a build script', 'vite.config.ts', './scripts/chunk_budget.ts', true],
    ['a test from the fakes of its area', 'frame/ai/ai_service.test.ts', './testing/ai_fakes', true],
    ['fakes from the fakes beside them', 'frame/ai/testing/ai_task_fakes.ts', './ai_fakes', true],
    ['a feature test from the fakes of the base', 'community/chat/CommunityChat.test.tsx', '../../frame/testing/api_fakes', true],
    ['a feature test from web/test', 'admin/AdminStudio.test.tsx', '../test/offline_shell', true],
    ['a feature\'s fakes from web/test', 'admin/testing/studio_fakes.tsx', '../../test/offline_shell', true],
    ['a root test from the fakes of a feature', 'app/studio_shell.test.tsx', '../admin/testing/studio_fakes', true],
    ['the base from a feature', 'frame/sidebar/Sidebar.tsx', '../../community/VoiceWidget', false],
    ['the base from the root', 'frame/api/client.ts', '../../app/AppShell', false],
    ['a feature from the base\'s folder', 'community/CommunityChat.tsx', '../frame', false],
    ['a feature from the base\'s folder by its index', 'devhub/hub/HubView.tsx', '../../frame/index', false],
    ['the root from the base\'s folder', 'app/AppShell.tsx', '../frame', false],
    ['a test from the base\'s folder', 'admin/AdminStudio.test.tsx', '../frame', false],
    ['the base from the entry files', 'frame/storage/page_storage.ts', '../../main', false],
    ['the base from the web folder itself', 'frame/api/client.ts', '../..', false],
    ['a feature from another', 'devhub/AssistantPanel.tsx', '../community/tour_steps', false],
    ['a feature from the root', 'admin/AdminStudio.tsx', '../app/AppShell', false],
    ['the base from a build script', 'frame/catalog/catalog_images.ts', '../../scripts/chunk_budget', false],
    ['a build script from a feature', 'scripts/chunk_budget.ts', '../devhub/DeveloperHub', false],
    ['a feature through a mock of another', 'admin/AdminStudio.test.tsx', '../devhub/DeveloperHub', false],
    ['the root from the entry files', 'app/AppShell.tsx', '../main', false],
    ['the test fakes from a feature', 'test/api_fakes.ts', '../devhub/ai_service', false],
    ['a base test from web/test', 'frame/api/session.test.ts', '../../test/offline_shell', false],
    ['the fakes of the base from web/test', 'frame/testing/api_fakes.ts', '../../test/offline_shell', false],
    ['the base from web/test', 'frame/api/client.ts', '../../test/api_fakes', false],
    ['a feature from web/test', 'devhub/hub/HubView.tsx', '../../test/offline_shell', false],
    ['the root from web/test', 'app/AppShell.tsx', '../test/offline_shell', false],
    ['the entry files from web/test', 'main.tsx', './test/setup', false],
    ['a module from the testing folder beside it', 'frame/ai/ai_service.ts', './testing/ai_fakes', false],
    ['a feature from a testing folder of the base', 'community/chat/CommunityChat.tsx', '../../frame/voice/testing/voice_fakes', false],
    ['a feature from a testing folder of its own', 'admin/AdminStudio.tsx', './testing/studio_fakes', false],
    ['a testing folder through its index', 'devhub/assistant/execute_tool.ts', './testing', false],
    ['a module from a test file', 'frame/ai/ai_service.ts', './ai_service.test', false],
    ['a file outside the page', 'frame/api/client.ts', '../../../tests/webapi/server', false],
    ['a folder in no layer', 'studio/StudioView.tsx', '../frame', false],
  ])('%s: %s → %s', (_name, from, specifier, allowed) => {
    const problem = importProblem(from, specifier);
    if (allowed) expect(problem).toBeNull();
    else expect(problem).toContain(`web/${from}`);
  });

  it('names the file, the import and what the file may use', () => {
    expect(importProblem('frame/sidebar/Sidebar.tsx', '../../community/VoiceWidget')).toBe(
      "web/frame/sidebar/Sidebar.tsx imports '../../community/VoiceWidget' from web/community; web/frame may import only from web/frame",
    );
    expect(importProblem('community/CommunityChat.tsx', '../frame')).toBe(
      "web/community/CommunityChat.tsx imports '../frame', the base's folder; the base has no index: import its modules by their own paths",
    );
    expect(importProblem('frame/ai/ai_service.ts', './testing/ai_fakes')).toBe(
      "web/frame/ai/ai_service.ts imports './testing/ai_fakes', which is test code; only tests may import web/test and testing/ folders",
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
      "web/frame/a.ts imports '../devhub/b' from web/devhub; web/frame may import only from web/frame",
      'web/studio/d.ts is in no layer of the page (add its folder to web/test/layer_rules.ts)',
    ]);
  });

  it('lets tests reach fakes and holds production code and the base away from them', () => {
    const files = [
      { path: 'frame/voice/voice.ts', source: "import { fakeRtc } from './testing/rtc_fakes';" },
      { path: 'frame/voice/voice.test.ts', source: "import { fakeRtc } from './testing/rtc_fakes';\nimport { voice } from './voice';" },
      { path: 'frame/voice/testing/rtc_fakes.ts', source: "import { voice } from '../voice';" },
      { path: 'frame/api/client.test.ts', source: "import { harness } from '../../test/api_fakes';" },
      { path: 'devhub/hub/Hub.tsx', source: "import { harness } from '../../test/api_fakes';" },
      { path: 'devhub/hub/Hub.test.tsx', source: "import { harness } from '../../test/api_fakes';\nimport { fakeRtc } from '../../frame/voice/testing/rtc_fakes';" },
    ];
    expect(layerProblems(files)).toEqual([
      "web/frame/voice/voice.ts imports './testing/rtc_fakes', which is test code; only tests may import web/test and testing/ folders",
      "web/frame/api/client.test.ts imports '../../test/api_fakes' from web/test; web/frame may import only from web/frame",
      "web/devhub/hub/Hub.tsx imports '../../test/api_fakes', which is test code; only tests may import web/test and testing/ folders",
    ]);
  });
});

describe('the page', () => {
  const files = pageSources();

  it('is read whole', () => {
    const paths = files.map((file) => file.path);
    expect(paths).toEqual(expect.arrayContaining(['test/layers.test.ts', 'main.tsx', 'app/AppShell.tsx', 'frame/api/client.ts', 'devhub/DeveloperHub.tsx', 'community/CommunityChat.tsx', 'admin/AdminStudio.tsx']));
    expect(paths.some((path) => path.startsWith('node_modules/'))).toBe(false);
  });

  it('imports only downwards: the root → the features → the base, no feature from another', () => {
    // This file's fixtures are wrong imports on purpose.
    expect(layerProblems(files.filter((file) => file.path !== 'test/layers.test.ts'))).toEqual([]);
  });
});
