// The stand-in web API for tests: an in-memory HTTP server on loopback that answers the page's
// routes with their shapes, allows our origins through CORS, logs every request, lets a test
// script the reply of any route, and serves static files (packages, update binaries).
//
//   const api = await startWebApi();          // port 0: a free port
//   api.script('GET', '/api/apps', { status: 503, body: 'down' }, { times: 1 });
//   api.addFile('/files/game.zip', zipBytes); // -> `${api.origin}/files/game.zip`
//   const held = api.holdNext('GET', '/api/friends'); await held.arrived; held.release();
//                                             // the next such request waits, then is answered
//                                             // ({ answerFirst: true }: answered, then waits)
//   startWebApi({ onRequest: (entry) => … })  // hears every request once it is answered
//   api.log                                   // every request, oldest first
//   await api.stop();
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { refuseAdminRequest } from './admin_access';
import { compilePattern, corsHeaders, readRequest, Router, writeReply, type ApiReply, type ApiRequest, type Handler } from './http';
import { registerAccountRoutes } from './routes_accounts';
import { registerCommunityRoutes } from './routes_community';
import { registerPollRoutes } from './routes_polls';
import { registerTaskRoutes } from './routes_tasks';
import { registerGreenlightRoutes } from './routes_greenlight';
import { registerTitleRoutes } from './routes_titles';
import { registerVoiceRoutes } from './routes_voice';
import { seedState, WebApiState } from './state';

export interface LoggedRequest {
  method: string;
  url: string;
  pathname: string;
  headers: Record<string, string>;
  body: unknown;
  bytes: number;
  origin: string | null;
  authorization: string | null;
  status: number;
}

// A request held back until the test lets it be answered as usual.
export interface HeldRequest {
  arrived: Promise<ApiRequest>;
  // Once the request waits for nothing but its release: on arrival, or with `answerFirst` once
  // its reply is made.
  waiting: Promise<void>;
  release(): void;
}

export interface HoldOptions {
  // The reply is worked out when the request arrives and only its sending waits: what follows
  // the release is the reply's transfer alone, not the stand-in's work of making it.
  answerFirst?: boolean;
}

export interface ScriptOptions {
  // How many requests the script answers before the route's own handler takes over again.
  times?: number;
}

interface Script {
  method: string;
  pattern: RegExp;
  names: string[];
  reply: Handler;
  remaining: number;
}

export interface WebApi {
  // e.g. "http://127.0.0.1:41234"
  origin: string;
  // The web API base the page uses: origin + "/api".
  baseUrl: string;
  state: WebApiState;
  log: LoggedRequest[];
  script(method: string, path: string, reply: ApiReply | Handler, options?: ScriptOptions): void;
  holdNext(method: string, path: string, options?: HoldOptions): HeldRequest;
  clearScripts(): void;
  clearLog(): void;
  addFile(path: string, bytes: Buffer, contentType?: string, options?: FileOptions): string;
  tokenFor(email: string): string;
  stop(): Promise<void>;
}

export interface FileOptions {
  // Served at about this rate (see ApiReply.bytesPerSecond).
  bytesPerSecond?: number;
}

export interface WebApiOptions {
  port?: number;
  host?: string;
  // Starts without the seeded administrator, playtester and title.
  empty?: boolean;
  // Called with each request's log entry once its reply is written.
  onRequest?: (entry: LoggedRequest) => void;
}

export async function startWebApi(options: WebApiOptions = {}): Promise<WebApi> {
  const state = new WebApiState();
  if (!options.empty) seedState(state);
  const router = new Router();
  const log: LoggedRequest[] = [];
  let scripts: Script[] = [];
  let holds: { method: string; pattern: RegExp; arrive: (request: ApiRequest) => void; wait: () => void; released: Promise<void>; answerFirst: boolean }[] = [];
  const files = new Map<string, { bytes: Buffer; contentType: string; options: FileOptions }>();
  let origin = '';

  const fileStore = {
    add(path: string, bytes: Buffer, contentType = 'application/octet-stream', options: FileOptions = {}) {
      const normalized = path.startsWith('/') ? path : `/${path}`;
      files.set(normalized, { bytes, contentType, options });
      return origin + normalized;
    },
  };

  registerAccountRoutes(router, state);
  registerTitleRoutes(router, state, fileStore);
  registerCommunityRoutes(router, state);
  registerPollRoutes(router, state);
  registerTaskRoutes(router, state);
  registerGreenlightRoutes(router, state);
  registerVoiceRoutes(router, state);

  async function answer(request: ApiRequest): Promise<ApiReply> {
    const hold = holds.find((entry) => entry.method === request.method && entry.pattern.test(request.pathname));
    if (!hold) return route(request);
    holds = holds.filter((entry) => entry !== hold);
    hold.arrive(request);
    if (!hold.answerFirst) {
      hold.wait();
      await hold.released;
      return route(request);
    }
    const reply = await route(request);
    hold.wait();
    await hold.released;
    return reply;
  }

  async function route(request: ApiRequest): Promise<ApiReply> {
    for (const script of scripts) {
      if (script.method !== request.method || script.remaining === 0) continue;
      const match = script.pattern.exec(request.pathname);
      if (!match) continue;
      if (script.remaining > 0) script.remaining--;
      script.names.forEach((name, i) => (request.params[name] = decodeURIComponent(match[i + 1])));
      return script.reply(request);
    }
    if ((request.method === 'GET' || request.method === 'HEAD') && files.has(request.pathname)) {
      const file = files.get(request.pathname)!;
      if (request.method === 'HEAD') return { status: 200, body: '', headers: { 'Content-Type': file.contentType } };
      return { status: 200, body: file.bytes, headers: { 'Content-Type': file.contentType }, bytesPerSecond: file.options.bytesPerSecond };
    }
    const refusal = refuseAdminRequest(state, request);
    if (refusal) return refusal;
    const route = router.find(request.method, request.pathname);
    if (!route) return { status: 404, body: { error: `No route for ${request.method} ${request.pathname}` } };
    Object.assign(request.params, route.params);
    return route.handler(request);
  }

  const server: Server = createServer(async (message, response) => {
    const cors = corsHeaders(message.headers.origin);
    if (message.method === 'OPTIONS') {
      response.writeHead(204, cors).end();
      return;
    }
    let status = 500;
    let entry: LoggedRequest | undefined;
    try {
      const request = await readRequest(message);
      const reply = await answer(request);
      status = reply.status ?? 200;
      entry = {
        method: request.method,
        url: request.url,
        pathname: request.pathname,
        headers: request.headers,
        body: Buffer.isBuffer(request.body) ? { bytes: request.raw.length } : request.body,
        bytes: request.raw.length,
        origin: request.headers.origin ?? null,
        authorization: request.headers.authorization ?? null,
        status,
      };
      log.push(entry);
      await writeReply(response, reply, cors);
    } catch (error) {
      // A reply cut off half way (the client went away) cannot be answered any more.
      if (response.headersSent) response.destroy();
      else await writeReply(response, { status, body: { error: String(error) } }, cors);
    }
    if (entry) options.onRequest?.(entry);
  });

  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, options.host ?? '127.0.0.1', () => {
      server.off('error', reject);
      resolve();
    });
  });
  const address = server.address() as AddressInfo;
  origin = `http://${options.host ?? '127.0.0.1'}:${address.port}`;

  return {
    origin,
    baseUrl: `${origin}/api`,
    state,
    log,
    script(method, path, reply, scriptOptions = {}) {
      const handler: Handler = typeof reply === 'function' ? reply : () => reply;
      // The newest script of a route wins.
      scripts.unshift({ method, ...compilePattern(path), reply: handler, remaining: scriptOptions.times ?? -1 });
    },
    clearScripts() {
      scripts = [];
    },
    holdNext(method, path, holdOptions = {}) {
      let arrive: (request: ApiRequest) => void = () => undefined;
      let wait: () => void = () => undefined;
      let release: () => void = () => undefined;
      const arrived = new Promise<ApiRequest>((resolve) => (arrive = resolve));
      const waiting = new Promise<void>((resolve) => (wait = resolve));
      const released = new Promise<void>((resolve) => (release = resolve));
      holds.push({ method, pattern: compilePattern(path).pattern, arrive, wait, released, answerFirst: holdOptions.answerFirst === true });
      return { arrived, waiting, release };
    },
    clearLog() {
      log.length = 0;
    },
    addFile: (path, bytes, contentType, fileOptions) => fileStore.add(path, bytes, contentType, fileOptions),
    tokenFor(email) {
      const user = state.findUser(email);
      if (!user) throw new Error(`No stand-in user ${email}`);
      return state.issueToken(user);
    },
    stop() {
      server.closeAllConnections();
      return new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
