// What every web API operation shares: the base address and token read at call time, the
// request's headers, and the ways a reply is read and a failure reported.
import type { ConsoleLike, LocalLists } from '../catalog/local_lists';
import type { CatalogApp } from '../catalog/types';
import type { SecretStore } from '../secrets/secret_store';
import type { KeyValueStorage } from '../storage/page_storage';
import { getApiBaseUrlFrom } from './base_url';
import type { CurrentUser } from './types';

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

export interface ApiDeps {
  fetch: FetchLike;
  storage: KeyValueStorage;
  secrets: SecretStore;
  lists: LocalLists;
  logger: ConsoleLike;
  defaultBaseUrl: string;
  now: () => Date;
  random: () => number;
}

export interface RequestSpec {
  method?: 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';
  json?: unknown;
  // A JSON content type on a request without a body.
  jsonTypeWithoutBody?: boolean;
  form?: FormData;
  raw?: Blob;
  // "never" leaves the Authorization header off even when signed in.
  auth?: 'if-signed-in' | 'never';
  keepalive?: boolean;
}

export class ApiContext {
  readonly deps: ApiDeps;
  // The page's one in-memory title list.
  apps: CatalogApp[];
  // Errors that fetch itself threw: the request was not answered at all.
  private readonly m_fetchFailures = new WeakSet<object>();
  // Told before a sign-in replaces the stored token, while it still stands: the account signed
  // in until then ends its session with it.
  beforeSignIn: ((next: CurrentUser | null) => void) | null = null;

  constructor(deps: ApiDeps) {
    this.deps = deps;
    this.apps = deps.lists.loadLocalApps();
  }

  baseUrl(): string {
    return getApiBaseUrlFrom(this.deps.storage, this.deps.defaultBaseUrl);
  }

  token(): string | null {
    return this.deps.secrets.get('web_api_token');
  }

  // The token, or a rejection with the operation's text when nobody is signed in.
  requireToken(refusal: string): string {
    const token = this.token();
    if (!token) throw new Error(refusal);
    return token;
  }

  async send(path: string, spec: RequestSpec = {}): Promise<Response> {
    const headers: Record<string, string> = {};
    let body: BodyInit | undefined;
    if (spec.json !== undefined) {
      headers['Content-Type'] = 'application/json';
      body = JSON.stringify(spec.json);
    } else if (spec.raw !== undefined) {
      headers['Content-Type'] = 'application/octet-stream';
      body = spec.raw;
    } else if (spec.form !== undefined) {
      body = spec.form;
    } else if (spec.jsonTypeWithoutBody) {
      headers['Content-Type'] = 'application/json';
    }
    const token = this.token();
    if (token && spec.auth !== 'never') headers.Authorization = `Bearer ${token}`;
    const init: RequestInit = { method: spec.method ?? 'GET', headers };
    if (body !== undefined) init.body = body;
    if (spec.keepalive) init.keepalive = true;
    try {
      return await this.deps.fetch(this.baseUrl() + path, init);
    } catch (error) {
      if (error !== null && typeof error === 'object') this.m_fetchFailures.add(error);
      throw error;
    }
  }

  // Whether a failure means the web API could not be reached. Any TypeError that fetch threw
  // counts (each engine words it differently), as do the texts the web view gives.
  isUnreachable(error: unknown, alsoNetworkError = false): boolean {
    if (error instanceof TypeError && this.m_fetchFailures.has(error)) return true;
    const message = messageOf(error);
    return message.includes('Failed to fetch') || (alsoNetworkError && message.includes('NetworkError'));
  }

  warn(text: string, error: unknown): void {
    this.deps.logger.warn(text, error);
  }

  nowIso(): string {
    return this.deps.now().toISOString();
  }
}

export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return '';
}

export function errorField(body: unknown): string | null {
  if (body !== null && typeof body === 'object') {
    const error = (body as Record<string, unknown>).error;
    if (typeof error === 'string' && error !== '') return error;
  }
  return null;
}

// Tolerant: on failure the body is only searched for an error text; a body that is not JSON
// gives the operation's own text. A success body must be JSON.
export async function readTolerant<T>(response: Response, fallback: string): Promise<T> {
  if (!response.ok) throw await tolerantFailure(response, fallback);
  return (await response.json()) as T;
}

// Tolerant, for operations that take nothing from a success reply.
export async function expectOk(response: Response, fallback: string): Promise<void> {
  if (!response.ok) throw await tolerantFailure(response, fallback);
}

async function tolerantFailure(response: Response, fallback: string): Promise<Error> {
  const body: unknown = await response.json().catch(() => null);
  return new Error(errorField(body) ?? fallback);
}

// Body-first: the body is read as JSON before the status is looked at, so a failure reply
// that is not JSON rejects with the parse failure.
export async function readBodyFirst<T>(response: Response, fallback: string): Promise<T> {
  const body: unknown = await response.json();
  if (!response.ok) throw new Error(errorField(body) ?? fallback);
  return body as T;
}

// Failure-strict: a success reply is not read; a failure reply must be JSON.
export async function expectOkStrict(response: Response, fallback: string): Promise<void> {
  if (response.ok) return;
  const body: unknown = await response.json();
  throw new Error(errorField(body) ?? fallback);
}

// Query text: each value URL-encoded, absent values left out.
export function query(params: Record<string, string | number | null | undefined>): string {
  const parts: string[] = [];
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined || value === null || value === '') continue;
    parts.push(`${key}=${encodeURIComponent(String(value))}`);
  }
  return parts.join('&');
}

export const enc = encodeURIComponent;
