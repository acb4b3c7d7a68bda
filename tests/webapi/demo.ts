// `make run`'s demo web service (tools/run-launcher starts it): the stand-in web API on loopback
// with the demo world of demo_world.ts. It prints the demo accounts and what each may see, then
// one line for each thing a newcomer may want to see arrive: sign-ins, package downloads, what
// players play, feedback, Greenlight votes and the launcher's notifications. Runs until stopped.
//   node --import tsx tests/webapi/demo.ts --port N --game-zip FILE --game-program FILE
//        [--notifications PROGRAM] [--ready-file FILE]
// --game-zip is Demo Game's package, --game-program the game every other title's package holds;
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

// What a request meant, in a line, or null when it is not worth a line.
function describe(state: WebApiState, entry: LoggedRequest, activities: Map<string, string>): string | null {
  const token = entry.authorization?.startsWith('Bearer ') ? entry.authorization.slice('Bearer '.length) : null;
  const user = state.userForToken(token);
  const body = (entry.body ?? {}) as Record<string, unknown>;
  if (entry.pathname === '/api/auth/login' && entry.status === 200) {
    const who = state.findUser(String(body.email ?? '').trim());
    return who ? `${who.displayName} signed in` : null;
  }
  if (entry.pathname.startsWith('/files/') && entry.method === 'GET') {
    return `download of ${entry.pathname.split('/').pop()} (${entry.status})`;
  }
  if (entry.pathname === '/api/presence/heartbeat' && user && entry.status === 200) {
    const activity = body.activity as { text?: unknown } | null | undefined;
    const text = typeof activity?.text === 'string' ? activity.text : 'online';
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

  const activities = new Map<string, string>();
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
    const line = describe(api.state, entry, activities);
    if (line) console.log(`[demo] ${line}`);
  };

  console.log(`Demo web service on ${api.baseUrl}`);
  console.log('Demo accounts (email, password, who), each with what signing in shows:');
  for (const account of DEMO_ACCOUNTS) {
    console.log(`  ${account.email.padEnd(28)} ${account.password.padEnd(16)} ${account.displayName}, ${account.role}`);
    console.log(`      sees ${account.sees}`);
  }
  console.log("Every title's package holds the demo game: install any title, play it and send feedback from it.");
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
