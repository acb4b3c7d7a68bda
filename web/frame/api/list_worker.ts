// The long-list worker: reads a reply's body (a Blob, handed over as it arrived) into its records
// in parts (list_reading.ts) and posts each part as it is read, tagged with the request's number.
import { rawList, readInParts, type ListKind, type ListPart } from './list_reading';

export interface ListRequest {
  id: number;
  kind: ListKind;
  body: Blob;
  first: number;
}

const scope = self as unknown as { onmessage: ((event: MessageEvent<ListRequest>) => void) | null; postMessage(message: unknown): void };
const now = () => Promise.resolve();

scope.onmessage = async (event) => {
  const { id, kind, body, first } = event.data;
  try {
    const raw = rawList(await body.text(), kind);
    const send = (part: ListPart) => scope.postMessage({ id, ...part });
    // The page takes each part in its own task; the worker needs no pause between them.
    if (raw === null) send({ part: 'absent' });
    else await readInParts(raw, kind, first, send, now);
  } catch (error) {
    scope.postMessage({ id, failed: error instanceof Error ? error.message : String(error) });
  }
};
