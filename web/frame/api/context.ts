// What every web API operation shares: the base address and token read at call time, the
// request's headers, and the ways a reply is read and a failure reported.
import type { ConsoleLike, LocalLists } from '../catalog/local_lists';
import type { CatalogApp } from '../catalog/types';
import type { SecretStore } from '../secrets/secret_store';
import type { KeyValueStorage } from '../storage/page_storage';
import { getApiBaseUrlFrom } from './base_url';
import { bodyBytes, deadlineFor, REQUEST_DEADLINE_MS, requestKeepingBody, requestWithDeadline, requestWithProgress, type ApiReply, type DeadlineOptions, type FetchLike, type KeptReply, type ProgressFetch } from './deadline';
import { isUnanswered, replyFailure } from './failures';
import type { CurrentUser } from './types';

export type { ApiReply, FetchLike, KeptReply };

export interface ApiDeps {
  fetch: FetchLike;
  storage: KeyValueStorage;
  secrets: SecretStore;
  lists: LocalLists;
  logger: ConsoleLike;
  defaultBaseUrl: string;
  now: () => Date;
  random: () => number;
  // Sends a long body with its progress seen (a build's parts), where the page can.
  sendWithProgress?: ProgressFetch;
  // The base deadline of a request (tests shorten it).
  requestDeadlineMs?: number;
  // Told of every success reply: the service is there (the shell's offline notice goes).
  onSuccess?: () => void;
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
  // Cancels the request; it then rejects with a failure of the kind "cancelled".
  signal?: AbortSignal;
  // False where a 401 may answer something else than the session (a wrong current password).
  refusalEndsSession?: boolean;
  // The token to send instead of the current one: a request that finishes what an earlier
  // session began (withdrawing its match beacon) carries that session's token.
  token?: string;
}

// How a read that normally answers a failure with an empty (or local) result is asked for.
export interface ReadOptions {
  // Cancels the request; it then rejects with a failure of the kind "cancelled".
  signal?: AbortSignal;
  // A failure rejects (a failure of the web API, or a reply the page cannot read) instead of
  // giving the empty or local answer: what a poll needs to keep its last good list and to back
  // off. Signed out, the read still answers empty.
  strict?: boolean;
}

export class ApiContext {
  readonly deps: ApiDeps;
  // The page's one in-memory title list.
  apps: CatalogApp[];
  // Told before a sign-in replaces the stored token, while it still stands: the account signed
  // in until then ends its session with it.
  beforeSignIn: ((next: CurrentUser | null) => void) | null = null;
  // Told when the web API refuses (401) the token a request carried while that token is still
  // the current one: the session has ended on the service's side. A reply to a request made
  // with an earlier token (before a sign-out or a switch) is not the current session's.
  sessionRefused: (() => void) | null = null;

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

  async send(path: string, spec: RequestSpec = {}): Promise<ApiReply> {
    return this.request(path, spec, requestWithDeadline);
  }

  // The same for a long body, where its progress can be seen: the base deadline runs from the
  // last piece of it sent rather than from the start, however long the body.
  async sendWatched(path: string, spec: RequestSpec = {}): Promise<ApiReply> {
    const send = this.deps.sendWithProgress;
    if (!send) return this.send(path, spec);
    return this.request(path, spec, (_fetch, url, init, options) => requestWithProgress(send, url, init, { ...options, deadlineMs: this.deps.requestDeadlineMs ?? REQUEST_DEADLINE_MS }));
  }

  // The same request, with a success reply's body kept unread for a reader off the main thread.
  async sendKeepingBody(path: string, spec: RequestSpec = {}): Promise<ApiReply | KeptReply> {
    return this.request(path, spec, requestKeepingBody);
  }

  private async request<R extends { status: number }>(path: string, spec: RequestSpec, requestWith: (fetch: FetchLike, url: string, init: RequestInit, options: DeadlineOptions) => Promise<R>): Promise<R> {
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
    const token = spec.token ?? this.token();
    const sentToken = token && spec.auth !== 'never' ? token : null;
    if (sentToken) headers.Authorization = `Bearer ${sentToken}`;
    const init: RequestInit = { method: spec.method ?? 'GET', headers };
    if (body !== undefined) init.body = body;
    if (spec.keepalive) init.keepalive = true;
    const deadlineMs = deadlineFor(bodyBytes(body), this.deps.requestDeadlineMs);
    const reply = await requestWith(this.deps.fetch, this.baseUrl() + path, init, { deadlineMs, signal: spec.signal });
    if (reply.status >= 200 && reply.status <= 299) this.deps.onSuccess?.();
    if (reply.status === 401 && sentToken && spec.refusalEndsSession !== false && this.token() === sentToken) this.sessionRefused?.();
    return reply;
  }

  // Whether a failure means the web API could not be reached: no connection or no answer in
  // time. The texts are those the web view gives when fetch fails elsewhere.
  isUnreachable(error: unknown, alsoNetworkError = false): boolean {
    if (isUnanswered(error)) return true;
    const message = messageOf(error);
    return message.includes('Failed to fetch') || (alsoNetworkError && message.includes('NetworkError'));
  }

  // A read in the quiet style: the success reply read by `read`, else `quiet()` (a warning
  // logged for a request that failed), or, asked strictly, a rejection with the reply's error or
  // `failureText`.
  async readQuietly<T>(path: string, options: ReadOptions | undefined, read: (body: unknown) => T, quiet: () => T, warning: string | null, failureText: string): Promise<T> {
    return this.readReplyQuietly(path, options, async (response) => read(await response.json()), quiet, warning, failureText);
  }

  // The same, for a reader that looks at the reply itself (its text) before its body.
  async readReplyQuietly<T>(
    path: string,
    options: ReadOptions | undefined,
    read: (response: ApiReply) => Promise<T>,
    quiet: () => T,
    warning: string | null,
    failureText: string,
  ): Promise<T> {
    return this.quietly(options, () => this.send(path, { signal: options?.signal }), read, quiet, warning, failureText);
  }

  // The same, for a reader of the success body kept unread (a Blob).
  async readKeptQuietly<T>(path: string, options: ReadOptions | undefined, read: (body: Blob) => Promise<T>, quiet: () => T, warning: string | null, failureText: string): Promise<T> {
    return this.quietly(
      options,
      () => this.sendKeepingBody(path, { signal: options?.signal }),
      (response) => read('body' in response ? response.body : new Blob([response.text])),
      quiet,
      warning,
      failureText,
    );
  }

  private async quietly<R extends ApiReply | KeptReply, T>(options: ReadOptions | undefined, request: () => Promise<R>, read: (response: R) => Promise<T>, quiet: () => T, warning: string | null, failureText: string): Promise<T> {
    const strict = options?.strict === true;
    try {
      const response = await request();
      if (response.ok) return await read(response);
      // Only a success's body is ever kept: a failure's was read for its error text.
      if (strict) throw await tolerantFailure(response as ApiReply, failureText);
    } catch (error) {
      if (strict) throw error;
      if (warning !== null) this.warn(warning, error);
    }
    return quiet();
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

function errorField(body: unknown): string | null {
  if (body !== null && typeof body === 'object') {
    const error = (body as Record<string, unknown>).error;
    if (typeof error === 'string' && error !== '') return error;
  }
  return null;
}

// Tolerant: on failure the body is only searched for an error text; a body that is not JSON
// gives the operation's own text. A success body must be JSON.
export async function readTolerant<T>(response: ApiReply, fallback: string): Promise<T> {
  if (!response.ok) throw await tolerantFailure(response, fallback);
  return (await response.json()) as T;
}

// Tolerant, for operations that take nothing from a success reply.
export async function expectOk(response: ApiReply, fallback: string): Promise<void> {
  if (!response.ok) throw await tolerantFailure(response, fallback);
}

// The failure a reply stands for: its error text, else the operation's own.
export async function tolerantFailure(response: ApiReply, fallback: string): Promise<Error> {
  const body: unknown = await response.json().catch(() => null);
  const error = errorField(body);
  return replyFailure(response.status, error ?? fallback, error, response.retryAfter ?? null);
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
