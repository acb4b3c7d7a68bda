// Reads a long list reply off the page's main thread: parsing the 13 MB of a 50,000-message
// channel and reading its records took the page one task of half a second. The body comes as it
// arrived (a Blob) and a worker reads it (list_worker.ts), handing back first the rows a view
// draws first (found before the whole text is parsed, list_tail.ts), then the rest in slices the page takes in
// one task each. Where there is no
// worker, or it fails, or the reply is short (a worker's round trip would cost more than it
// saves), the same reading runs on the page, its slices between tasks.
import { gatherParts, rawList, readInParts, type ListKind, type ListPart } from './list_reading';
import type { ListPull, ListRequest } from './list_worker';
import { ReplyShapeError } from './read_reply';
import { afterDrawing } from '../ui/after_drawing';
import { startPolicyWorker } from '../workers/policy_worker';
import listWorkerUrl from './list_worker.ts?worker&url';

type Reply = (ListPart | { failed: string }) & { id: number };
export type ListWorkerLike = Pick<Worker, 'postMessage' | 'terminate'> & { onmessage: ((event: MessageEvent<Reply>) => void) | null; onerror: ((event: Event) => void) | null };

// Replies shorter than this are read on the page.
const IN_WORKER_FROM_BYTES = 256 * 1024;
// A worker with nothing to read is let go after this long: the heap it parsed a 50,000-message
// channel in kept some 25 MiB of the renderer's memory for as long as the page lived. The next
// long reply starts another (warm() starts it while the reply is on its way).
const IDLE_WORKER_MS = 3_000;

interface ReadListOptions<T> {
  // How many of the list's last rows are read first, and told to `onFirst` before the rest (when
  // there is a rest).
  first?: number;
  onFirst?: (rows: T[]) => void;
}

export interface ListReader {
  // The list's records; null when the reply holds no such list.
  read<T>(kind: ListKind, body: Blob, options?: ReadListOptions<T>): Promise<T[] | null>;
  // Starts the worker ahead of a long reply on its way, so that its start is not waited for.
  warm(): void;
  close(): void;
}

function startWorker(): ListWorkerLike | null {
  return startPolicyWorker(listWorkerUrl, 'lists');
}

// The next part of a reading is asked for once the page has drawn what came.
// A list with no rows drawn first (a catalogue, whose order needs every title) is not paced by
// frames, which a starting page may not make for a while: its next part comes in the next task.
const pacing = (first: number) => (first > 0 ? afterDrawing : (then: () => void) => void setTimeout(then, 0));

interface Reading {
  request: Omit<ListRequest, 'id'>;
  onFirst?: (rows: unknown[]) => void;
  resolve(list: unknown[] | null): void;
  reject(error: unknown): void;
}

// On the page, a list with rows drawn first takes its other slices in later tasks; one without
// (a catalogue) is read in one go, as its views wait for all of it anyway.
const onPagePause = (first: number) => (first > 0 ? () => new Promise<void>((resolve) => afterDrawing(resolve)) : () => Promise.resolve());

async function readOnPage({ request, onFirst, resolve, reject }: Reading): Promise<void> {
  try {
    // A reply read on the page is short: it is parsed whole before its last rows are told.
    const raw = rawList(await request.body.text(), request.kind);
    if (raw === null) {
      resolve(null);
      return;
    }
    const parts = gatherParts(request.kind);
    await readInParts(raw, request.kind, request.first, (part) => {
      parts.take(part);
      if (part.part === 'first' && part.more) onFirst?.(part.rows);
    }, onPagePause(request.first));
    resolve(parts.list());
  } catch (error) {
    reject(error);
  }
}

export function listReader(start: () => ListWorkerLike | null = startWorker, inWorkerFrom = IN_WORKER_FROM_BYTES, idleMs = IDLE_WORKER_MS): ListReader {
  let worker: ListWorkerLike | null | undefined;
  let next = 1;
  // The readings the worker has not finished, each with the parts it has sent so far.
  const open = new Map<number, Reading & { parts: ReturnType<typeof gatherParts> }>();
  let idleTimer: ReturnType<typeof setTimeout> | undefined;

  const stayAwake = () => {
    clearTimeout(idleTimer);
    idleTimer = undefined;
  };
  const releaseWhenIdle = () => {
    stayAwake();
    idleTimer = setTimeout(() => {
      idleTimer = undefined;
      if (!worker || open.size > 0) return;
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
      worker = undefined;
    }, idleMs);
  };

  // The worker failed: it is given up, and what it had not finished is read again on the page.
  const giveUp = () => {
    if (worker) worker.onmessage = null;
    worker?.terminate();
    worker = null;
    const unfinished = [...open.values()];
    open.clear();
    for (const reading of unfinished) void readOnPage(reading);
  };

  const answer = (reply: Reply) => {
    const reading = open.get(reply.id);
    if (!reading) return;
    if ('failed' in reply) {
      open.delete(reply.id);
      if (open.size === 0) releaseWhenIdle();
      reading.reject(new ReplyShapeError(reply.failed));
      return;
    }
    reading.parts.take(reply);
    if (reply.part === 'first' && reply.more) reading.onFirst?.(reply.rows);
    if (reply.part === 'done' || reply.part === 'absent') {
      open.delete(reply.id);
      if (open.size === 0) releaseWhenIdle();
      reading.resolve(reading.parts.list());
      return;
    }
    // The worker waits to be asked before each slice after last rows told first, and before
    // each but the first otherwise (an extra ask at the end finds nothing waiting).
    if (reply.part === 'first' && !(reply.more && reading.request.first > 0)) return;
    const asking = worker;
    pacing(reading.request.first)(() => {
      if (worker === asking && open.has(reply.id)) asking?.postMessage({ id: reply.id, pull: 'next' } satisfies ListPull);
    });
  };

  const workerFor = (): ListWorkerLike | null => {
    if (worker === undefined) {
      worker = start();
      if (worker) {
        worker.onmessage = (event) => answer(event.data);
        worker.onerror = giveUp;
      }
    }
    return worker;
  };

  return {
    read<T>(kind: ListKind, body: Blob, options: ReadListOptions<T> = {}): Promise<T[] | null> {
      return new Promise<T[] | null>((resolve, reject) => {
        const reading: Reading = {
          request: { kind, body, first: options.first ?? 0 },
          onFirst: options.onFirst as ((rows: unknown[]) => void) | undefined,
          resolve: resolve as (list: unknown[] | null) => void,
          reject,
        };
        const target = body.size >= inWorkerFrom ? workerFor() : null;
        if (!target) {
          void readOnPage(reading);
          return;
        }
        stayAwake();
        const id = next++;
        open.set(id, { ...reading, parts: gatherParts(kind) });
        target.postMessage({ id, ...reading.request } satisfies ListRequest);
      });
    },
    warm() {
      // Warmed but never asked (the reply was short after all), it is let go as an idle one is.
      if (workerFor() && open.size === 0) releaseWhenIdle();
    },
    close() {
      stayAwake();
      worker?.terminate();
      worker = null;
      const unfinished = [...open.values()];
      open.clear();
      for (const reading of unfinished) void readOnPage(reading);
    },
  };
}

// The page's one reader of long lists, its worker started at its first long reply.
let shared: ListReader | null = null;
export const longLists = (): ListReader => (shared ??= listReader());
