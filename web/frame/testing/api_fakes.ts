// Fakes for the web API client's tests: a scripted fetch that records every request, and
// in-memory storage, secrets and console.
import { createLocalLists, type LaterWrite } from '../catalog/local_lists';
import { createApiClient, type ApiClient } from '../api/client';
import type { FetchLike, ProgressFetch } from '../api/deadline';
import { createMemorySecretBackend, createSecretStore, type SecretStore } from '../secrets/secret_store';
import type { KeyValueStorage } from '../storage/page_storage';

export const BASE = 'https://api.test.invalid/api';

export interface Reply {
  status?: number;
  statusText?: string;
  // An object or array is sent as JSON; a string is sent as it is.
  body?: unknown;
  // Makes fetch itself throw this error, as when no connection is made.
  throws?: unknown;
  // Never answers: the request stays open until it is aborted, as a stalled service's does.
  hangs?: boolean;
  headers?: Record<string, string>;
}

export interface RecordedRequest {
  method: string;
  url: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
  rawBody: BodyInit | null | undefined;
  keepalive: boolean;
}

// A promise holds the answer back until it settles.
type Responder = (request: RecordedRequest) => Reply | undefined | Promise<Reply | undefined>;

export class MemoryStorage implements KeyValueStorage {
  readonly values = new Map<string, string>();
  failWrites = false;
  getItem(key: string) {
    return this.values.has(key) ? (this.values.get(key) as string) : null;
  }
  setItem(key: string, value: string) {
    if (this.failWrites) throw new Error('QuotaExceededError');
    this.values.set(key, value);
  }
  removeItem(key: string) {
    this.values.delete(key);
  }
  keys() {
    return [...this.values.keys()];
  }
}

export interface Harness {
  client: ApiClient;
  calls: RecordedRequest[];
  storage: MemoryStorage;
  secrets: SecretStore;
  warnings: unknown[][];
  reply(responder: Responder): void;
  signIn(token?: string): Promise<void>;
}

function parseBody(body: BodyInit | null | undefined): unknown {
  if (typeof body !== 'string') return body;
  try {
    return JSON.parse(body);
  } catch {
    return body;
  }
}

// A request that is never answered; aborting it rejects the way fetch does.
export function stall(signal: AbortSignal | null | undefined): Promise<never> {
  return new Promise((_, reject) => {
    const abort = () => reject(new DOMException('The operation was aborted.', 'AbortError'));
    if (signal?.aborted) abort();
    else signal?.addEventListener('abort', abort);
  });
}

// `storage` holds what the page finds stored when it starts.
// `deadlineMs` shortens every request's base deadline.
// `sending` makes how a long body goes out with its progress seen; by default it is sent whole
// at once, and then the answer is waited for.
// `store` stands for the page's own storage (a page store over a test backend) in place of
// `storage`, with its lists' loading and deferred writes.
interface StoreOptions {
  storage: KeyValueStorage;
  whenLoaded?: () => Promise<void>;
  later?: LaterWrite;
}

export function harness(
  options: { now?: Date; secrets?: SecretStore; storage?: MemoryStorage; store?: StoreOptions; deadlineMs?: number; sending?: (fetch: FetchLike) => ProgressFetch } = {},
): Harness {
  const calls: RecordedRequest[] = [];
  const storage = options.storage ?? new MemoryStorage();
  const secrets = options.secrets ?? createSecretStore(createMemorySecretBackend());
  const warnings: unknown[][] = [];
  let responder: Responder = () => ({ status: 200, body: {} });
  const logger = {
    log: () => undefined,
    warn: (...args: unknown[]) => warnings.push(args),
    error: (...args: unknown[]) => warnings.push(args),
  };
  const fetch = async (url: string, init: RequestInit = {}): Promise<Response> => {
    const headers = { ...((init.headers ?? {}) as Record<string, string>) };
    const request: RecordedRequest = {
      method: init.method ?? 'GET',
      url,
      path: url.startsWith(BASE) ? url.slice(BASE.length) : url,
      headers,
      body: parseBody(init.body),
      rawBody: init.body,
      keepalive: init.keepalive === true,
    };
    calls.push(request);
    const reply = (await responder(request)) ?? { status: 200, body: {} };
    if (reply.throws !== undefined) throw reply.throws;
    if (reply.hangs) return stall(init.signal);
    const text = typeof reply.body === 'string' ? reply.body : reply.body === undefined ? '' : JSON.stringify(reply.body);
    return new Response(text, { status: reply.status ?? 200, statusText: reply.statusText ?? '', headers: reply.headers });
  };
  const sendWithProgress: ProgressFetch = options.sending?.(fetch) ?? ((url, init, sent) => {
    sent();
    return fetch(url, init);
  });
  const pageStorage = options.store?.storage ?? storage;
  const client = createApiClient({
    fetch,
    sendWithProgress,
    storage: pageStorage,
    secrets,
    lists: createLocalLists(pageStorage, logger, options.store?.later, options.store?.whenLoaded),
    logger,
    defaultBaseUrl: BASE,
    now: () => options.now ?? new Date('2026-10-01T10:00:00.000Z'),
    random: () => 0.5,
    requestDeadlineMs: options.deadlineMs,
  });
  return {
    client,
    calls,
    storage,
    secrets,
    warnings,
    reply(next) {
      responder = next;
    },
    async signIn(token = 'tok-1') {
      await secrets.set('web_api_token', token);
    },
  };
}
