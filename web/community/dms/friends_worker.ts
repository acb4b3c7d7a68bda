// The friends worker: keeps the last reading of the friends reply and answers each reply's body
// with its change from that reading (friends_reading.ts), in the order the bodies came; a text
// equal to the last one is answered "unchanged" without reading it again.
import { closeWorkerNetwork } from '../../frame/workers/closed_network';
import type { FriendsReply } from '../../frame/api/types';
import { readFriendsTextChange } from './friends_reading';

closeWorkerNetwork(self);
const scope = self as unknown as { onmessage: ((event: MessageEvent<Blob>) => void) | null; postMessage(message: unknown): void };
let last: FriendsReply | null = null;
let lastText: string | null = null;
// One text at a time, so that each change is taken from the reading before it.
let queue = Promise.resolve();

scope.onmessage = (event) => {
  queue = queue.then(async () => {
    try {
      const text = await event.data.text();
      const { reading, change } = await readFriendsTextChange(last, lastText, text);
      last = reading;
      lastText = text;
      scope.postMessage({ change });
    } catch (error) {
      scope.postMessage({ failed: error instanceof Error ? error.message : String(error) });
    }
  });
};
