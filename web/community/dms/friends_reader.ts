// Reads the friends reply off the page's main thread: a 2,000-friend reply is 600 KB of JSON, and
// taking in its text, parsing, decoding and comparing it took the page 50 ms at every reload. The
// body comes as it arrived (a Blob) and the worker reads it; it answers with what changed, and the
// page puts its previous records back where they are equal, so the view gets exactly what
// decoding the text gives, with unchanged records as the objects it holds. A text equal to the
// previous one is not read again. Where there are no workers (or the worker fails) the same
// reading runs on the page.
import { ReplyShapeError } from '../../frame/api/read_reply';
import type { FriendsReply } from '../../frame/api/types';
import { startPolicyWorker } from '../../frame/workers/policy_worker';
import { applyFriendsChange, readFriendsTextChange, type FriendsChange } from './friends_reading';
import friendsWorkerUrl from './friends_worker.ts?worker&url';

type Reply = { change: FriendsChange } | { failed: string };
export type WorkerLike = Pick<Worker, 'postMessage' | 'terminate'> & { onmessage: ((event: MessageEvent<Reply>) => void) | null; onerror: ((event: Event) => void) | null };

interface Waiting {
  body: Blob;
  resolve(reading: FriendsReply): void;
  reject(error: unknown): void;
  // The first text, read on the page and sent to the worker only so that it holds the same
  // reading: its answer is not applied.
  priming?: boolean;
}

function startWorker(): WorkerLike | null {
  return startPolicyWorker(friendsWorkerUrl, 'friends');
}

export interface FriendsReader {
  read(body: Blob): Promise<FriendsReply>;
  close(): void;
}

export function friendsReader(start: () => WorkerLike | null = startWorker): FriendsReader {
  // The last reading the page was handed; the worker holds its own copy of it.
  let last: FriendsReply | null = null;
  let worker: WorkerLike | null = null;
  let started = false;
  const waiting: Waiting[] = [];
  // Texts are read in order on the page too, each against the reading before it.
  let onPage = Promise.resolve();
  // The text of `last` when the page read it itself (not when the worker did).
  let lastText: string | null = null;

  const readOnPage = (entry: Waiting) => {
    onPage = onPage.then(async () => {
      try {
        const text = await entry.body.text();
        const { change } = await readFriendsTextChange(last, lastText, text);
        // Equal records of the previous reading stay the objects the view holds.
        last = applyFriendsChange(last, change);
        lastText = text;
        entry.resolve(last);
      } catch (error) {
        entry.reject(error);
      }
    });
  };

  // The worker failed: it is given up, and what it had not answered is read on the page.
  const giveUp = () => {
    if (worker) worker.onmessage = null;
    worker?.terminate();
    worker = null;
    for (const entry of waiting.splice(0)) if (!entry.priming) readOnPage(entry);
  };

  const answer = (reply: Reply) => {
    const entry = waiting.shift();
    if (!entry) return;
    // After the readings on the page before it, which the change builds on.
    onPage = onPage.then(() => {
      if (entry.priming) return;
      if ('failed' in reply) {
        entry.reject(new ReplyShapeError(reply.failed));
        return;
      }
      try {
        last = applyFriendsChange(last, reply.change);
        lastText = null;
        entry.resolve(last);
      } catch {
        // Out of step with the worker: the page reads from here on.
        waiting.unshift(entry);
        giveUp();
      }
    });
  };

  return {
    read(body) {
      // The first reply is read on the page: a worker takes longer to start than the reading
      // takes, and the list is wanted at once. The worker starts meanwhile, for the reloads.
      const first = !started;
      if (first) {
        started = true;
        worker = start();
        if (worker) {
          worker.onmessage = (event) => answer(event.data);
          worker.onerror = giveUp;
          waiting.push({ body, resolve: () => undefined, reject: () => undefined, priming: true });
          worker.postMessage(body);
        }
      }
      return new Promise<FriendsReply>((resolve, reject) => {
        const entry = { body, resolve, reject };
        if (first || !worker) {
          readOnPage(entry);
          return;
        }
        waiting.push(entry);
        worker.postMessage(body);
      });
    },
    close() {
      worker?.terminate();
      worker = null;
      for (const entry of waiting.splice(0)) if (!entry.priming) readOnPage(entry);
    },
  };
}
