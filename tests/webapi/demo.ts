// `make run`'s demo web service (tools/run-launcher starts it): the stand-in web API on loopback
// with the demo world of demo_world.ts. It prints the demo accounts and what each may see, then
// one line for each thing a newcomer may want to see arrive: sign-ins and sign-outs, package
// downloads, what players play, feedback, Greenlight votes and the launcher's notifications.
// Runs until stopped.
//   node --import tsx tests/webapi/demo.ts --port N --game-zip FILE --game-program FILE
//        [--workspace FOLDER] [--notifications PROGRAM] [--ready-file FILE]
// --game-zip is Demo Game's package, --game-program the game every other title's package holds;
// --workspace names Demo Game's workspace folder that tools/run-launcher prepared (printed only);
// --notifications runs that notification server on the session bus (demo_notifications.ts);
// --ready-file receives the web API's base address once the service listens.
import { readFile, writeFile } from 'node:fs/promises';
import { startWebApi, type LoggedRequest } from './server';
import { DEMO_ACCOUNTS, seedDemoWorld } from './demo_world';
import { startNotificationService, type NotificationService } from './demo_notifications';
import type { WebApiState } from './state';

function option(name: string): string | undefined {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : undefined;
}

function fail(message: string): never {
  console.error(`demo web service: ${message}`);
  process.exit(1);
}

const VERDICTS: Record<string, string> = { would_play: 'would play', might_play: 'might play', would_not_play: 'would not play' };

// Who is signed in as the service heard it, and what each one last played.
interface DemoSessions {
  signedIn: Set<string>;
  activities: Map<string, string>;
  // When each token went offline: a heartbeat already on its way then is no return.
  offlineAt: Map<string, number>;
}

const STRAGGLER_MS = 10_000;

// What a request meant, in a line, or null when it is not worth a line.
function describe(state: WebApiState, entry: LoggedRequest, sessions: DemoSessions): string | null {
  const { signedIn, activities, offlineAt } = sessions;
  const token = entry.authorization?.startsWith('Bearer ') ? entry.authorization.slice('Bearer '.length) : null;
  const user = state.userForToken(token);
  const body = (entry.body ?? {}) as Record<string, unknown>;
  if (entry.pathname === '/api/auth/login' && entry.status === 200) {
    const who = state.findUser(String(body.email ?? '').trim());
    if (!who) return null;
    signedIn.add(who.id);
    return `${who.displayName} signed in`;
  }
  // The page goes offline with the token it is about to drop: at a sign-out, a switch to another
  // account and when the launcher closes (a demo sign-in lasts one run). It may say so more than
  // once (the window's close and the page's unload): one line.
  if (entry.pathname === '/api/presence/offline' && user && entry.status === 200) {
    offlineAt.set(token!, Date.now());
    activities.delete(user.id);
    if (!signedIn.delete(user.id)) return null;
    return `${user.displayName} signed out`;
  }
  if (entry.pathname.startsWith('/files/') && entry.method === 'GET') {
    return `download of ${entry.pathname.split('/').pop()} (${entry.status})`;
  }
  if (entry.pathname === '/api/presence/heartbeat' && user && entry.status === 200) {
    if (Date.now() - (offlineAt.get(token!) ?? -Infinity) < STRAGGLER_MS) return null;
    const activity = body.activity as { text?: unknown } | null | undefined;
    const text = typeof activity?.text === 'string' ? activity.text : 'online';
    signedIn.add(user.id);
    if (activities.get(user.id) === text) return null;
    activities.set(user.id, text);
    return `${user.displayName}: ${text}`;
  }
  if (entry.pathname === '/api/feedback' && entry.method === 'POST' && user && entry.status === 201) {
    return `feedback from ${user.displayName} about ${String(body.appId ?? 'the launcher')}: ${String(body.title)}: ${String(body.content)}`;
  }
  const vote = /^\/api\/greenlight\/pitches\/([^/]+)\/vote$/.exec(entry.pathname);
  if (vote && entry.method === 'POST' && user && entry.status === 200) {
    const pitch = state.pitches.find((candidate) => candidate.id === decodeURIComponent(vote[1]));
    const verdict = VERDICTS[String(body.choice)] ?? String(body.choice);
    return `${user.displayName} ${verdict} "${String(pitch?.title ?? vote[1])}": vote credited, ${user.tovrenBucks} Tovren Bucks`;
  }
  return null;
}

async function readInput(path: string, what: string): Promise<Buffer> {
  return readFile(path).catch((error: Error) => fail(`cannot read ${what} ${path}: ${error.message}`));
}

async function main(): Promise<void> {
  const port = Number(option('--port') ?? '27090');
  if (!Number.isInteger(port) || port < 1 || port > 65535) fail(`--port must be a port number from 1 to 65535, not ${option('--port')}`);
  const gameZip = await readInput(option('--game-zip') ?? fail('--game-zip names the demo game package (build/demo/demo-game.zip)'), 'the demo game package');
  const gameProgram = await readInput(
    option('--game-program') ?? fail('--game-program names the demo game (build/demo/DemoGame/tovren-demo-game)'),
    'the demo game',
  );
  const notificationServer = option('--notifications');
  const workspace = option('--workspace');

  const sessions: DemoSessions = { signedIn: new Set(), activities: new Map(), offlineAt: new Map() };
  let onRequest = (_entry: LoggedRequest) => {};
  const api = await startWebApi({ port, empty: true, onRequest: (entry) => onRequest(entry) }).catch((error: NodeJS.ErrnoException) =>
    fail(error.code === 'EADDRINUSE' ? `port ${port} on 127.0.0.1 is in use (TOVREN_DEMO_PORT chooses another)` : error.message),
  );
  await seedDemoWorld(api.state, api, api.baseUrl, { gameZip, gameProgram });
  let notifications: NotificationService | null = null;
  if (notificationServer) {
    notifications = await startNotificationService(notificationServer, ({ summary, body }) =>
      console.log(`[demo] notification: ${summary}${body ? `: ${body}` : ''}`),
    ).catch((error: Error) => {
      console.log(`Notifications are off in this demo: ${error.message}`);
      return null;
    });
  }
  onRequest = (entry) => {
    const line = describe(api.state, entry, sessions);
    if (line) console.log(`[demo] ${line}`);
  };

  console.log(`Demo web service on ${api.baseUrl}`);
  console.log('Demo accounts (email, password, who), each with what signing in shows:');
  for (const account of DEMO_ACCOUNTS) {
    console.log(`  ${account.email.padEnd(28)} ${account.password.padEnd(16)} ${account.displayName}, ${account.who}`);
    console.log(`      sees ${account.sees}`);
  }
  console.log("Every title's package holds the demo game: install any title, play it and send feedback from it.");
  if (workspace) console.log(`Demo Game is a custom project as well: its developer hub (Dev Studio) runs the demo game from ${workspace}.`);
  console.log('The demo has no Perforce or kvsc server: the hubs of the other titles cannot sync, and say why.');
  const readyFile = option('--ready-file');
  if (readyFile) await writeFile(readyFile, api.baseUrl);

  const stop = () => {
    notifications?.stop();
    void api.stop().then(() => process.exit(0));
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

void main();
