// The friends worker: keeps the last reading of the friends reply and answers each reply's text
// with its change from that reading (friends_reading.ts), in the order the texts came.
import type { FriendsReply } from '../../frame/api/types';
import { readFriendsChange } from './friends_reading';

const scope = self as unknown as { onmessage: ((event: MessageEvent<string>) => void) | null; postMessage(message: unknown): void };
let last: FriendsReply | null = null;
// One text at a time, so that each change is taken from the reading before it.
let queue = Promise.resolve();

scope.onmessage = (event) => {
  queue = queue.then(async () => {
    try {
      const { reading, change } = await readFriendsChange(last, event.data);
      last = reading;
      scope.postMessage({ change });
    } catch (error) {
      scope.postMessage({ failed: error instanceof Error ? error.message : String(error) });
    }
  });
};
