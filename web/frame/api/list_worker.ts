// The long-list worker: reads a reply's body (a Blob, handed over as it arrived) into its records
// in parts (list_reading.ts) and posts each part as it is read, tagged with the request's number.
// After the first part it sends the next only when the page asks for it: parts posted all at once
// would queue ahead of the page's drawing of the first, which is what they are to make room for.
import { readTextInParts, type ListKind, type ListPart } from './list_reading';

export interface ListRequest {
  id: number;
  kind: ListKind;
  body: Blob;
  first: number;
}

// The page asks for the next part of a reading.
export interface ListPull {
  id: number;
  pull: 'next';
}

const scope = self as unknown as { onmessage: ((event: MessageEvent<ListRequest | ListPull>) => void) | null; postMessage(message: unknown): void };
// The readings waiting for the page to ask for their next part.
const waiting = new Map<number, () => void>();

const read = async ({ id, kind, body, first }: ListRequest) => {
  try {
    const text = await body.text();
    const send = (part: ListPart) => scope.postMessage({ id, ...part });
    // The text is read whole right after the rows told first are sent, in the same task: the
    // page's ask for the next part comes once it has drawn them, and finds the reading waiting.
    const asked = () => new Promise<void>((resolve) => waiting.set(id, resolve));
    await readTextInParts(text, kind, first, send, asked);
  } catch (error) {
    scope.postMessage({ id, failed: error instanceof Error ? error.message : String(error) });
  } finally {
    waiting.delete(id);
  }
};

scope.onmessage = (event) => {
  const message = event.data;
  if ('pull' in message) {
    const resume = waiting.get(message.id);
    waiting.delete(message.id);
    resume?.();
    return;
  }
  void read(message);
};
