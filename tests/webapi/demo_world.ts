// The small world of `make run`'s demo web service: three demo accounts, the page's built-in
// titles and the demo game, each with a package to install, and Greenlight pitches to vote on.
// Demo Game's package is the one the build made; every other title gets one made here from the
// same game program, so that every INSTALL of the demo works and every title plays. Demo Game is
// also a custom project: its developer hub runs the demo game from the workspace folder that
// tools/run-launcher prepares (there is no Perforce or kvsc server in the demo).
import { createHash } from 'node:crypto';
import { buildZip } from '../e2e/support/zip.ts';
import type { Json, WebApiState } from './state';
import type { FileOptions } from './server';

export interface DemoAccount {
  email: string;
  password: string;
  displayName: string;
  // The account's role as the service sends it: "admin", "user" or "playtester".
  globalRole: 'admin' | 'user' | 'playtester';
  // Who the account is, as the terminal's account list says it.
  who: string;
  // What signing in with the account shows, as the terminal's account list says it.
  sees: string;
}

// Printed at start: signing in with them is what they are for.
export const DEMO_ACCOUNTS: readonly DemoAccount[] = [
  {
    email: 'player@demo.tovren.test',
    password: 'demo-player',
    displayName: 'Pat Player',
    globalRole: 'playtester',
    who: 'playtester',
    sees: "a player's launcher: every demo title to install and play, the catalogue, Greenlight votes, chat and a friend to message",
  },
  {
    email: 'developer@demo.tovren.test',
    password: 'demo-developer',
    displayName: 'Dana Developer',
    globalRole: 'user',
    who: 'developer',
    sees:
      "what the player sees and a developer's launcher (Dev Studio): every title's developer hub, Demo Game's workspace to run from its hub, and the Title Studio of Demo Game, which Dana owns",
  },
  {
    email: 'admin@demo.tovren.test',
    password: 'demo-admin',
    displayName: 'Studio Admin',
    globalRole: 'admin',
    who: 'admin',
    sees: 'everything, and the Admin Studio: every title, public submissions, pitches, team access, feedback and launcher releases',
  },
];

export const DEMO_GAME_ID = 'demo-game';
export const DEMO_GAME_NAME = 'Demo Game';
const DEMO_GAME_FILE = '/files/demo-game/DemoGame_v1.0.0.zip';
// What Demo Game's developer hub runs, from the workspace folder tools/run-launcher fills with
// the demo game (its developer's launcher has that folder saved as the title's workspace).
export const DEMO_GAME_RUN_COMMAND = './tovren-demo-game';

// Each download takes about this long, so that the install's progress can be seen.
const DOWNLOAD_SECONDS = { demoGame: 4, others: 2 };

interface FileStore {
  addFile(path: string, bytes: Buffer, contentType?: string, options?: FileOptions): string;
}

export interface DemoPackages {
  // Demo Game's package as the build packed it.
  gameZip: Buffer;
  // The game program the build made, packed here into every other title's package.
  gameProgram: Buffer;
}

function defineDeployment(baseUrl: string): void {
  const defines = globalThis as Record<string, unknown>;
  defines.__TOVREN_API_BASE_URL__ = baseUrl;
  defines.__TOVREN_DOWNLOAD_HOST__ = 'downloads.tovren.invalid';
  defines.__TOVREN_STOCK_IMAGE_HOST__ = 'images.tovren.invalid';
}

// The page's own five titles, as the page defines them. Their artwork is left to the page (it
// fills in its built-in images where a title has none); their packages are replaced below.
async function builtinTitles(): Promise<Json[]> {
  const { BUILTIN_CATALOG } = await import('../../web/frame/catalog/builtin_catalog.ts');
  return BUILTIN_CATALOG.map((app) => ({ ...structuredClone(app), iconUrl: '', bannerUrl: '' }) as Json);
}

// The page's three built-in pitches, served by the service so that a vote reaches it and is
// credited there. Their media are the titles' screenshots of the page's own origin, which the
// offline machine shows; no outside trailer.
async function builtinPitches(): Promise<Json[]> {
  const { DEMO_PITCHES } = await import('../../web/community/greenlight/demo_pitches.ts');
  const { CATALOG_IMAGES } = await import('../../web/frame/catalog/catalog_images.ts');
  return DEMO_PITCHES.map(({ id, appIconUrl: _icon, appBannerUrl: _banner, hasVoted: _voted, ...pitch }) => ({
    ...pitch,
    id: id.replace(/^demo_/, ''),
    trailerUrl: '',
    mediaUrls: [...CATALOG_IMAGES[pitch.appId].screenshots],
  }));
}

const sha256 = (bytes: Buffer) => createHash('sha256').update(bytes).digest('hex');

// A title's stand-in package: <Name>/<id> (the demo game) and a README. Windows names of the
// page's catalogue would not run here.
function titlePackage(app: Json, program: Buffer): { zip: Buffer; executable: string } {
  const folder = String(app.name).replace(/[^A-Za-z0-9]+/g, '');
  const executable = `${folder}/${String(app.id)}`;
  const readme = [
    `${String(app.name)} (demo package)`,
    '',
    "A stand-in build of the demo's web service: the Tovren demo game under this title's name.",
    'It reads who is signed in from the launcher, reports its session and sends feedback.',
    '',
  ].join('\n');
  const zip = buildZip([
    { name: executable, content: program, mode: 0o755 },
    { name: `${folder}/README.txt`, content: readme },
  ]);
  return { zip, executable };
}

// Every channel the title has (a first release where it has none) now downloads that package.
function withPackage(app: Json, files: FileStore, program: Buffer): Json {
  const { zip, executable } = titlePackage(app, program);
  const packaged = (app.packagedConfig ?? {}) as { channels?: Record<string, Json> };
  const channels: Record<string, Json> =
    packaged.channels && Object.keys(packaged.channels).length > 0
      ? packaged.channels
      : { release: { version: '0.1.0', buildNumber: 1, releaseNotes: 'A first build for the demo.', updatedAt: '2026-12-01T12:00:00Z' } };
  const served = Object.fromEntries(
    Object.entries(channels).map(([name, channel]) => {
      const file = `/files/${String(app.id)}/${String(app.name).replace(/[^A-Za-z0-9]+/g, '')}_v${String(channel.version)}.zip`;
      const downloadUrl = files.addFile(file, zip, 'application/zip', { bytesPerSecond: Math.ceil(zip.length / DOWNLOAD_SECONDS.others) });
      return [name, { ...channel, downloadUrl, sizeBytes: zip.length, sha256: sha256(zip) }];
    }),
  );
  return { ...app, packagedConfig: { ...packaged, enabled: true, executableRelativePath: executable, channels: served } };
}

// The studio shows a title public once its submission is approved, and the title's form shows
// its catalogue visibility: the two agree when a public title is an approved one.
function withSubmissionState(app: Json): Json {
  return { ...app, submissionStatus: app.defaultAccess === 'public' ? 'approved' : 'none' };
}

export async function seedDemoWorld(state: WebApiState, files: FileStore, baseUrl: string, packages: DemoPackages): Promise<void> {
  defineDeployment(baseUrl);
  const builtins = (await builtinTitles()).map((app) => withSubmissionState(withPackage(app, files, packages.gameProgram)));
  const everyTitle = [DEMO_GAME_ID, ...builtins.map((app) => String(app.id))];
  const access = (level: string) => Object.fromEntries(everyTitle.map((id) => [id, level]));
  const [player, developer, admin] = DEMO_ACCOUNTS.map(({ email, password, displayName, globalRole }) => ({ email, password, displayName, globalRole }));
  state.addUser({ id: 'demo_player', ...player, projectAccess: access('playtester'), tovrenBucks: 120 });
  // A studio member: a developer of every title, and the admin of the one Dana owns.
  state.addUser({ id: 'demo_developer', ...developer, projectAccess: { ...access('developer'), [DEMO_GAME_ID]: 'admin' }, tovrenBucks: 40 });
  state.addUser({ id: 'demo_admin', ...admin, tovrenBucks: 500 });
  state.friendships.push({ id: 'friendship_demo', requesterId: 'demo_player', addresseeId: 'demo_developer', status: 'accepted' });

  const { gameZip } = packages;
  const downloadUrl = files.addFile(DEMO_GAME_FILE, gameZip, 'application/zip', { bytesPerSecond: Math.ceil(gameZip.length / DOWNLOAD_SECONDS.demoGame) });
  state.apps.push(
    withSubmissionState({
      id: DEMO_GAME_ID,
      name: DEMO_GAME_NAME,
      tagline: 'A small window that talks to the launcher.',
      description:
        'Built with the launcher. Once started it reads who is signed in from the launcher, reports its session, so that friends see what you play, and sends your feedback to the studio through the launcher.',
      iconUrl: '',
      bannerUrl: '',
      defaultAccess: 'public',
      userAccessLevel: 'playtester',
      ownerId: 'demo_developer',
      tags: ['Demo'],
      // A code-first project: no engine editor, and no source-control server in the demo, so the
      // hub's kvsc layout (which works on a local folder) runs it from its saved workspace.
      developmentConfig: {
        enabled: true,
        engine: 'custom',
        engineVersion: 'C++ / Qt 6',
        sourceControl: 'kvsc',
        customLaunchCommand: DEMO_GAME_RUN_COMMAND,
      },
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
            sha256: sha256(gameZip),
          },
        },
      },
    }),
  );
  state.apps.push(...builtins);
  state.pitches.push(...(await builtinPitches()));
}
