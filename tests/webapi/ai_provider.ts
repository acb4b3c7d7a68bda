// A stand-in for the three AI providers, on loopback: chat replies streamed as server-sent events
// in each provider's own framing, model lists and key tests, every request logged. Tests queue
// the replies the next chats get; with none queued a chat answers "OK".
//
//   const ai = await startAiProvider();
//   ai.queue('Here is the plan.\n```json\n{"tool_calls": []}\n```');
//   ai.queue({ status: 401, error: 'invalid x-api-key' });
//   ai.queue({ chunks: ['Hel', 'lo'], holdUntil: released });   // a reply that waits
//   await routeAiProviders(context, ai);   // the page's provider hosts now reach the stand-in
//   ai.chats                               // the chat requests, oldest first
//   await ai.stop();
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { BrowserContext, Page, Route } from 'playwright-core';

export type AiProviderName = 'gemini' | 'claude' | 'openai';

export const PROVIDER_HOSTS: Readonly<Record<string, AiProviderName>> = {
  'generativelanguage.googleapis.com': 'gemini',
  'api.anthropic.com': 'claude',
  'api.openai.com': 'openai',
};

export interface AiReply {
  // The reply's text, cut into these pieces, one event each. Default: the text as one piece.
  chunks?: string[];
  text?: string;
  // A refused request: the status and the message of the provider's JSON error.
  status?: number;
  error?: string;
  // The reply is sent once this settles, for tests of busy states and of stopping.
  holdUntil?: Promise<unknown>;
}

export interface AiLoggedRequest {
  provider: AiProviderName;
  method: string;
  // The path and query as the page sent them, e.g. "/v1/chat/completions".
  path: string;
  headers: Record<string, string>;
  body: unknown;
  kind: 'chat' | 'models' | 'key-test' | 'other';
}

export interface AiChat {
  provider: AiProviderName;
  model: string;
  system: string;
  // The conversation as the page sent it, in one form for all three providers.
  messages: { role: 'user' | 'assistant'; content: string }[];
  body: Record<string, unknown>;
}

export interface AiProviderStandIn {
  origin: string;
  log: AiLoggedRequest[];
  // The chat requests of the log, read into one form.
  readonly chats: AiChat[];
  queue(reply: string | AiReply): void;
  // Resolves with the n-th chat request (1-based) once it has arrived.
  waitForChat(count: number, timeoutMs?: number): Promise<AiChat>;
  clear(): void;
  stop(): Promise<void>;
}

const record = (value: unknown): Record<string, unknown> => (typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {});
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const str = (value: unknown): string => (typeof value === 'string' ? value : '');

function readChat(entry: AiLoggedRequest): AiChat {
  const body = record(entry.body);
  if (entry.provider === 'gemini') {
    const model = decodeURIComponent(/\/models\/([^:]+):/.exec(entry.path)?.[1] ?? '');
    const system = list(record(body.systemInstruction).parts).map((part) => str(record(part).text)).join('');
    const messages = list(body.contents).map((turn) => ({
      role: record(turn).role === 'model' ? ('assistant' as const) : ('user' as const),
      content: list(record(turn).parts).map((part) => str(record(part).text)).join(''),
    }));
    return { provider: 'gemini', model, system, messages, body };
  }
  const turns = list(body.messages).map((turn) => ({ role: str(record(turn).role), content: str(record(turn).content) }));
  if (entry.provider === 'openai') {
    const system = turns.filter((turn) => turn.role === 'system').map((turn) => turn.content).join('');
    const messages = turns.filter((turn) => turn.role !== 'system') as AiChat['messages'];
    return { provider: 'openai', model: str(body.model), system, messages, body };
  }
  return { provider: 'claude', model: str(body.model), system: str(body.system), messages: turns as AiChat['messages'], body };
}

function kindOf(provider: AiProviderName, method: string, path: string, body: unknown): AiLoggedRequest['kind'] {
  if (method === 'GET' && /\/models(\?|$)/.test(path)) return 'models';
  if (method !== 'POST') return 'other';
  if (provider === 'gemini') return path.includes(':streamGenerateContent') ? 'chat' : path.includes(':generateContent') ? 'key-test' : 'other';
  return record(body).stream === true ? 'chat' : 'key-test';
}

function streamEvents(provider: AiProviderName, pieces: string[]): string {
  const data = (payload: unknown) => `data: ${JSON.stringify(payload)}\n\n`;
  if (provider === 'gemini') return pieces.map((text) => data({ candidates: [{ content: { parts: [{ text }], role: 'model' } }] })).join('');
  if (provider === 'openai') return pieces.map((content) => data({ choices: [{ index: 0, delta: { content } }] })).join('') + 'data: [DONE]\n\n';
  return (
    `event: message_start\n${data({ type: 'message_start', message: { role: 'assistant' } })}` +
    pieces.map((text) => `event: content_block_delta\n${data({ type: 'content_block_delta', index: 0, delta: { type: 'text_delta', text } })}`).join('') +
    `event: message_stop\n${data({ type: 'message_stop' })}`
  );
}

function keyTestReply(provider: AiProviderName): unknown {
  if (provider === 'gemini') return { candidates: [{ content: { parts: [{ text: 'READY' }] } }] };
  if (provider === 'openai') return { choices: [{ message: { role: 'assistant', content: 'READY' } }] };
  return { content: [{ type: 'text', text: 'READY' }] };
}

function modelsReply(provider: AiProviderName): unknown {
  if (provider === 'gemini') {
    return { models: [{ name: 'models/gemini-2.5-flash', displayName: 'Gemini 2.5 Flash', supportedGenerationMethods: ['generateContent'], inputTokenLimit: 1048576 }] };
  }
  if (provider === 'openai') return { data: [{ id: 'gpt-4o', owned_by: 'system' }] };
  return { data: [{ id: 'claude-sonnet-4-5', display_name: 'Claude Sonnet 4.5' }] };
}

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': '*',
  'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
};

function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const parts: Buffer[] = [];
    request.on('data', (part: Buffer) => parts.push(part));
    request.on('end', () => resolve(Buffer.concat(parts)));
    request.on('error', reject);
  });
}

export async function startAiProvider(): Promise<AiProviderStandIn> {
  const log: AiLoggedRequest[] = [];
  let replies: AiReply[] = [];
  let waiters: { count: number; resolve: (chat: AiChat) => void }[] = [];
  const chats = () => log.filter((entry) => entry.kind === 'chat').map(readChat);

  async function answer(request: IncomingMessage, response: ServerResponse): Promise<void> {
    // The provider is the first path segment: /<provider>/<the provider's own path>.
    const [, providerSegment, ...rest] = (request.url ?? '/').split('/');
    const provider = (['gemini', 'claude', 'openai'] as const).find((name) => name === providerSegment);
    if (request.method === 'OPTIONS') {
      response.writeHead(204, CORS).end();
      return;
    }
    if (!provider) {
      response.writeHead(404, CORS).end();
      return;
    }
    const path = `/${rest.join('/')}`;
    const raw = await readBody(request);
    let body: unknown = raw.toString('utf8');
    try {
      body = JSON.parse(body as string);
    } catch {
      // Not JSON: kept as text.
    }
    const entry: AiLoggedRequest = { provider, method: request.method ?? 'GET', path, headers: request.headers as Record<string, string>, body, kind: kindOf(provider, request.method ?? 'GET', path, body) };
    log.push(entry);
    if (entry.kind === 'models') {
      response.writeHead(200, { ...CORS, 'Content-Type': 'application/json' }).end(JSON.stringify(modelsReply(provider)));
      return;
    }
    if (entry.kind !== 'chat') {
      response.writeHead(200, { ...CORS, 'Content-Type': 'application/json' }).end(JSON.stringify(keyTestReply(provider)));
      return;
    }
    const count = log.filter((logged) => logged.kind === 'chat').length;
    const chat = readChat(entry);
    waiters = waiters.filter((waiter) => (waiter.count === count ? (waiter.resolve(chat), false) : true));
    const reply = replies.shift() ?? { text: 'OK' };
    if (reply.holdUntil) await reply.holdUntil;
    if (reply.status !== undefined && reply.status >= 400) {
      response.writeHead(reply.status, { ...CORS, 'Content-Type': 'application/json' }).end(JSON.stringify({ error: { message: reply.error ?? 'refused' } }));
      return;
    }
    const pieces = reply.chunks ?? [reply.text ?? ''];
    response.writeHead(200, { ...CORS, 'Content-Type': 'text/event-stream' }).end(streamEvents(provider, pieces));
  }

  const server: Server = createServer((request, response) => {
    answer(request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500, CORS);
      response.end();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

  return {
    origin,
    log,
    get chats() {
      return chats();
    },
    queue(reply) {
      replies.push(typeof reply === 'string' ? { text: reply } : reply);
    },
    waitForChat(count, timeoutMs = 20000) {
      const existing = chats()[count - 1];
      if (existing) return Promise.resolve(existing);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`chat request ${count} never arrived (${chats().length} so far)`)), timeoutMs);
        waiters.push({ count, resolve: (chat) => (clearTimeout(timer), resolve(chat)) });
      });
    },
    clear() {
      log.length = 0;
      replies = [];
    },
    stop: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

// Playwright cannot send a routed request to another scheme, so each provider request is
// forwarded to the stand-in by the test process and its answer handed back whole.
export async function routeAiProviders(target: BrowserContext | Page, standIn: AiProviderStandIn): Promise<void> {
  const hosts = Object.keys(PROVIDER_HOSTS).map((host) => host.replace(/\./g, '\\.')).join('|');
  await target.route(new RegExp(`^https://(${hosts})/`), async (route: Route) => {
    const request = route.request();
    const url = new URL(request.url());
    const provider = PROVIDER_HOSTS[url.hostname];
    const headers = { ...(await request.allHeaders()) };
    delete headers.host;
    try {
      const reply = await fetch(`${standIn.origin}/${provider}${url.pathname}${url.search}`, {
        method: request.method(),
        headers,
        body: request.method() === 'GET' || request.method() === 'HEAD' ? undefined : (request.postDataBuffer() ?? undefined),
      });
      const replyHeaders: Record<string, string> = {};
      reply.headers.forEach((value, name) => (replyHeaders[name] = value));
      await route.fulfill({ status: reply.status, headers: replyHeaders, body: Buffer.from(await reply.arrayBuffer()) });
    } catch {
      // The page gave up on the request (a stop) or the test is ending.
      await route.abort().catch(() => undefined);
    }
  });
}
