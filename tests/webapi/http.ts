// Request and reply plumbing of the stand-in web API: a tiny router, body reading and CORS.
import type { IncomingMessage, ServerResponse } from 'node:http';

export interface ApiRequest {
  method: string;
  // The path without the query, e.g. "/api/apps/vantrel/follow".
  pathname: string;
  // The path with its query, as the page sent it.
  url: string;
  query: URLSearchParams;
  headers: Record<string, string>;
  params: Record<string, string>;
  // Parsed JSON, the text, a form, or the raw bytes.
  body: unknown;
  raw: Buffer;
  form: FormData | null;
  token: string | null;
}

export interface ApiReply {
  status?: number;
  statusText?: string;
  // An object is sent as JSON, a string or a Buffer as it is.
  body?: unknown;
  headers?: Record<string, string>;
  // Holds the reply back, for tests of slow answers.
  delayMs?: number;
  // Sends the body at about this rate, so that a download takes a while (the demo's package).
  bytesPerSecond?: number;
}

export type Handler = (request: ApiRequest) => ApiReply | Promise<ApiReply>;

interface Route {
  method: string;
  pattern: RegExp;
  names: string[];
  handler: Handler;
}

export function compilePattern(path: string): { pattern: RegExp; names: string[] } {
  const names: string[] = [];
  const source = path
    .split('/')
    .map((segment) => {
      if (segment.startsWith(':')) {
        names.push(segment.slice(1));
        return '([^/]+)';
      }
      return segment.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    })
    .join('/');
  return { pattern: new RegExp(`^${source}$`), names };
}

export class Router {
  private readonly m_routes: Route[] = [];

  on(method: string, path: string, handler: Handler): void {
    this.m_routes.push({ method, ...compilePattern(path), handler });
  }

  find(method: string, pathname: string): { handler: Handler; params: Record<string, string> } | null {
    for (const route of this.m_routes) {
      if (route.method !== method) continue;
      const match = route.pattern.exec(pathname);
      if (!match) continue;
      const params: Record<string, string> = {};
      route.names.forEach((name, i) => (params[name] = decodeURIComponent(match[i + 1])));
      return { handler: route.handler, params };
    }
    return null;
  }
}

const FIXED_ORIGINS = new Set(['tovren://localhost', 'http://tovren.localhost', 'https://tovren.localhost']);

// Our own origins and the loopback origins the page-only browser tests serve the page from.
export function isAllowedOrigin(origin: string): boolean {
  if (FIXED_ORIGINS.has(origin)) return true;
  return /^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d+)?$/.test(origin);
}

export function corsHeaders(origin: string | undefined): Record<string, string> {
  if (!origin || !isAllowedOrigin(origin)) return {};
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
    'Access-Control-Allow-Headers': 'Content-Type, Authorization',
    'Access-Control-Max-Age': '600',
    // The page waits as long as an overloaded service asks; cross-origin it may read only the
    // headers named here.
    'Access-Control-Expose-Headers': 'Retry-After',
    Vary: 'Origin',
  };
}

export async function readRequest(message: IncomingMessage): Promise<ApiRequest> {
  const chunks: Buffer[] = [];
  for await (const chunk of message) chunks.push(chunk as Buffer);
  const raw = Buffer.concat(chunks);
  const url = message.url ?? '/';
  const parsed = new URL(url, 'http://stand-in');
  const headers: Record<string, string> = {};
  for (const [key, value] of Object.entries(message.headers)) {
    if (typeof value === 'string') headers[key] = value;
    else if (Array.isArray(value)) headers[key] = value.join(', ');
  }
  const contentType = headers['content-type'] ?? '';
  let body: unknown = raw.length === 0 ? undefined : raw;
  let form: FormData | null = null;
  if (contentType.startsWith('application/json')) {
    try {
      body = JSON.parse(raw.toString('utf8'));
    } catch {
      body = raw.toString('utf8');
    }
  } else if (contentType.startsWith('multipart/form-data')) {
    form = await new Request('http://stand-in/', { method: 'POST', headers: { 'content-type': contentType }, body: raw }).formData();
    body = Object.fromEntries([...form.keys()].map((key) => [key, form?.get(key) instanceof Blob ? '[file]' : form?.get(key)]));
  } else if (contentType.startsWith('text/')) {
    body = raw.toString('utf8');
  }
  const authorization = headers.authorization ?? '';
  return {
    method: message.method ?? 'GET',
    pathname: parsed.pathname,
    url,
    query: parsed.searchParams,
    headers,
    params: {},
    body,
    raw,
    form,
    token: authorization.startsWith('Bearer ') ? authorization.slice('Bearer '.length) : null,
  };
}

export async function writeReply(response: ServerResponse, reply: ApiReply, extraHeaders: Record<string, string>): Promise<void> {
  if (reply.delayMs) await new Promise((resolve) => setTimeout(resolve, reply.delayMs));
  const headers: Record<string, string> = { ...extraHeaders, ...(reply.headers ?? {}) };
  let payload: Buffer | string = '';
  if (Buffer.isBuffer(reply.body)) payload = reply.body;
  else if (typeof reply.body === 'string') payload = reply.body;
  else if (reply.body !== undefined) {
    payload = JSON.stringify(reply.body);
    headers['Content-Type'] ??= 'application/json';
  }
  headers['Content-Length'] = String(Buffer.byteLength(payload));
  response.writeHead(reply.status ?? 200, reply.statusText, headers);
  if (!reply.bytesPerSecond) {
    response.end(payload);
    return;
  }
  const bytes = Buffer.from(payload);
  const slice = Math.max(1, Math.ceil(reply.bytesPerSecond / 20));
  for (let at = 0; at < bytes.length && !response.destroyed; at += slice) {
    response.write(bytes.subarray(at, at + slice));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  response.end();
}

export const json = (body: unknown, status = 200): ApiReply => ({ status, body });
export const failure = (status: number, error: string): ApiReply => ({ status, body: { error } });
