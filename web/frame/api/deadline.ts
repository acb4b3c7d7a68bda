// One request to the web API with its deadline: the reply is read whole before the deadline
// passes, or the request is abandoned with a failure that says why. A caller's signal cancels it.
import { cancelledFailure, networkFailure, timeoutFailure } from './failures';
import { ReplyShapeError } from './read_reply';

// Reads and small writes: long enough for a slow link, short enough that nobody waits for a
// service that will not answer.
export const REQUEST_DEADLINE_MS = 30_000;
// The slowest upload rate a body is given time for (128 KiB/s), on top of the base deadline,
// so that a 25 MiB build part gets about four minutes.
const SLOWEST_UPLOAD_BYTES_PER_S = 131_072;

export function deadlineFor(bodyBytes: number, baseMs = REQUEST_DEADLINE_MS): number {
  return baseMs + Math.ceil((Math.max(0, bodyBytes) / SLOWEST_UPLOAD_BYTES_PER_S) * 1000);
}

// The size of what a request sends, for its deadline.
export function bodyBytes(body: BodyInit | undefined): number {
  if (body === undefined || body === null) return 0;
  if (typeof body === 'string') return body.length;
  if (typeof Blob !== 'undefined' && body instanceof Blob) return body.size;
  if (typeof FormData !== 'undefined' && body instanceof FormData) {
    let total = 0;
    body.forEach((value) => {
      total += typeof value === 'string' ? value.length : value.size;
    });
    return total;
  }
  return 0;
}

// A reply read whole. Its body is parsed on request; a body that is not JSON is a reply the page
// cannot read, never the engine's parse message.
export interface ApiReply {
  readonly ok: boolean;
  readonly status: number;
  readonly statusText: string;
  readonly text: string;
  // The reply's Retry-After header as it came (seconds or a date), for a caller that waits.
  readonly retryAfter: string | null;
  json(): Promise<unknown>;
}

export function replyOf(status: number, statusText: string, text: string, retryAfter: string | null = null): ApiReply {
  return {
    ok: status >= 200 && status <= 299,
    status,
    statusText,
    text,
    retryAfter,
    json: async () => {
      try {
        return JSON.parse(text) as unknown;
      } catch {
        throw new ReplyShapeError("The web service's reply could not be read (it is not JSON).");
      }
    },
  };
}

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

// A request whose body's progress is seen: `sent` is told of each piece of it on its way (the
// page's fetch tells nothing of an upload until its answer).
export type ProgressFetch = (input: string, init: RequestInit, sent: () => void) => Promise<Response>;

export interface DeadlineOptions {
  deadlineMs: number;
  signal?: AbortSignal;
}

// A success reply whose body was kept as it came, unread on the page: a reader off the page's
// main thread (a worker) takes it. Reading 600 KB as text takes the main thread about 25 ms here;
// keeping it as a Blob, a few.
export interface KeptReply {
  readonly ok: true;
  readonly status: number;
  readonly statusText: string;
  readonly body: Blob;
}

// Fetch itself failing with a TypeError means nothing readable came back: no connection, a
// reset, or an error page without the headers that let the page see it. Any other error is not
// the network's and passes unchanged. The request is aborted when it ends early, and the wait
// ends then even if the engine never settles it.
export function requestWithDeadline(fetch: FetchLike, url: string, init: RequestInit, options: DeadlineOptions): Promise<ApiReply> {
  return withDeadline((input, request) => fetch(input, request), url, init, options, readWhole);
}

// The same for a long body: the deadline runs from the last piece of it that went (and, once it
// has gone whole, until the answer), so that a slow link is given the time it needs and a
// request that stalls fails as soon as any other would.
export function requestWithProgress(send: ProgressFetch, url: string, init: RequestInit, options: DeadlineOptions): Promise<ApiReply> {
  return withDeadline(send, url, init, options, readWhole);
}

const readWhole = async (response: Response, settle: Settle): Promise<ApiReply> =>
  replyOf(response.status, response.statusText, await settle(textOf(response)), response.headers?.get('Retry-After') ?? null);

// A body this large, by its announced length, is taken in as a Blob and read from that: the web
// view takes a 3.7 MB reply in through `text()` in 140-250 ms of its main thread, through a Blob
// in about 55. A small one is read at once, which is quicker for it.
export const LARGE_BODY_BYTES = 256 * 1024;

async function textOf(response: Response): Promise<string> {
  const announced = Number(response.headers.get('Content-Length'));
  if (announced >= LARGE_BODY_BYTES) return (await response.blob()).text();
  return response.text();
}

// The same, with a success reply's body kept unread (a failure's is read, for its error text).
export function requestKeepingBody(fetch: FetchLike, url: string, init: RequestInit, options: DeadlineOptions): Promise<ApiReply | KeptReply> {
  return withDeadline((input, request) => fetch(input, request), url, init, options, async (response, settle): Promise<ApiReply | KeptReply> => {
    if (!response.ok) return readWhole(response, settle);
    return { ok: true, status: response.status, statusText: response.statusText, body: await settle(response.blob()) };
  });
}

type Settle = <T>(work: Promise<T>) => Promise<T>;

async function withDeadline<R>(fetch: ProgressFetch, url: string, init: RequestInit, options: DeadlineOptions, read: (response: Response, settle: Settle) => Promise<R>): Promise<R> {
  const { signal, deadlineMs } = options;
  if (signal?.aborted) throw cancelledFailure();
  const controller = new AbortController();
  let end!: (failure: Error) => void;
  const ended = new Promise<never>((_, reject) => (end = reject));
  ended.catch(() => undefined);
  let early = null as Error | null;
  const stop = (failure: Error) => {
    early ??= failure;
    end(early);
    controller.abort();
  };
  const cancel = () => stop(cancelledFailure());
  signal?.addEventListener('abort', cancel);
  const expire = () => stop(timeoutFailure(deadlineMs));
  let timer = setTimeout(expire, deadlineMs);
  const progressed = () => {
    if (early) return;
    clearTimeout(timer);
    timer = setTimeout(expire, deadlineMs);
  };
  const settle: Settle = (work) => {
    // What loses the race is aborted; its own rejection then has nobody to tell.
    work.catch(() => undefined);
    return Promise.race([work, ended]);
  };
  try {
    const response = await settle(fetch(url, { ...init, signal: controller.signal }, progressed));
    return await read(response, settle);
  } catch (error) {
    if (early) throw early;
    if (error instanceof TypeError) throw networkFailure(error);
    throw error;
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', cancel);
  }
}
