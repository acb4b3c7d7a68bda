// The small world of `make run`'s demo web service: three demo accounts, the page's built-in
// titles and the demo game, whose release channel carries the real package the build made.
import { createHash } from 'node:crypto';
import type { Json, WebApiState } from './state';
import type { FileOptions } from './server';

export interface DemoAccount {
  email: string;
  password: string;
  displayName: string;
  role: string;
}

// Printed at start: signing in with them is what they are for.
export const DEMO_ACCOUNTS: readonly DemoAccount[] = [
  { email: 'player@demo.tovren.test', password: 'demo-player', displayName: 'Pat Player', role: 'playtester' },
  { email: 'developer@demo.tovren.test', password: 'demo-developer', displayName: 'Dana Developer', role: 'developer' },
  { email: 'admin@demo.tovren.test', password: 'demo-admin', displayName: 'Studio Admin', role: 'admin' },
];

export const DEMO_GAME_ID = 'demo-game';
export const DEMO_GAME_NAME = 'Demo Game';
const DEMO_GAME_FILE = '/files/demo-game/DemoGame_v1.0.0.zip';

interface FileStore {
  addFile(path: string, bytes: Buffer, contentType?: string, options?: FileOptions): string;
}

// The page's own five titles, as the page defines them. Their artwork is left to the page (it
// fills in its built-in images where a title has none) and their packages point at this service
// or at an address that cannot be reached: installing them fails with a clear error.
async function builtinTitles(baseUrl: string): Promise<Json[]> {
  const defines = globalThis as Record<string, unknown>;
  defines.__TOVREN_API_BASE_URL__ = baseUrl;
  defines.__TOVREN_DOWNLOAD_HOST__ = 'downloads.tovren.invalid';
  defines.__TOVREN_STOCK_IMAGE_HOST__ = 'images.tovren.invalid';
  const { BUILTIN_CATALOG } = await import('../../web/frame/catalog/builtin_catalog.ts');
  return BUILTIN_CATALOG.map((app) => ({ ...app, iconUrl: '', bannerUrl: '' }) as Json);
}

export async function seedDemoWorld(state: WebApiState, files: FileStore, baseUrl: string, gameZip: Buffer): Promise<void> {
  const builtins = await builtinTitles(baseUrl);
  const everyTitle = [DEMO_GAME_ID, ...builtins.map((app) => String(app.id))];
  const access = (level: string) => Object.fromEntries(everyTitle.map((id) => [id, level]));
  const [player, developer, admin] = DEMO_ACCOUNTS;
  state.addUser({ id: 'demo_player', ...player, globalRole: 'playtester', projectAccess: access('playtester'), tovrenBucks: 120 });
  state.addUser({ id: 'demo_developer', ...developer, globalRole: 'developer', projectAccess: access('developer'), tovrenBucks: 40 });
  state.addUser({ id: 'demo_admin', ...admin, globalRole: 'admin', tovrenBucks: 500 });
  state.friendships.push({ id: 'friendship_demo', requesterId: 'demo_player', addresseeId: 'demo_developer', status: 'accepted' });

  // About four seconds per download, so that the install's progress can be seen.
  const downloadUrl = files.addFile(DEMO_GAME_FILE, gameZip, 'application/zip', { bytesPerSecond: Math.ceil(gameZip.length / 4) });
  state.apps.push({
    id: DEMO_GAME_ID,
    name: DEMO_GAME_NAME,
    tagline: 'A small window that talks to the launcher.',
    description:
      'Built with the launcher. Once started it reads who is signed in from the launcher, reports its session, so that friends see what you play, and sends your feedback to the studio through the launcher.',
    iconUrl: '',
    bannerUrl: '',
    defaultAccess: 'public',
    userAccessLevel: 'playtester',
    tags: ['Demo'],
    packagedConfig: {
      enabled: true,
      executableRelativePath: 'DemoGame/tovren-demo-game',
      channels: {
        release: {
          version: '1.0.0',
          buildNumber: 1,
          downloadUrl,
          sizeBytes: gameZip.length,
          releaseNotes: 'The first demo: profile, session and feedback.',
          updatedAt: '2026-12-01T12:00:00Z',
          sha256: createHash('sha256').update(gameZip).digest('hex'),
        },
      },
    },
  });
  state.apps.push(...builtins);
}
