// Subscribes to several native events at once. Cancelling removes every subscription, also one
// whose registration completes only afterwards, and a cancelled handler ignores deliveries.
import { listenNative, type UnlistenFn } from '../native/bridge';

export type EventHandlers = Record<string, (payload: unknown) => void>;

// The cancel function; its `ready` settles once every registration has completed or failed.
export type Subscription = (() => void) & { ready: Promise<void> };

export function subscribeNative(handlers: EventHandlers, listen: typeof listenNative = listenNative): Subscription {
  let cancelled = false;
  const active: UnlistenFn[] = [];
  const registrations = Object.entries(handlers).map(([event, handler]) =>
    listen<unknown>(event, (payload) => {
      if (!cancelled) handler(payload);
    })
      .then((unlisten) => {
        if (cancelled) unlisten();
        else active.push(unlisten);
      })
      .catch(() => undefined),
  );
  const cancel = () => {
    cancelled = true;
    for (const unlisten of active.splice(0)) unlisten();
  };
  return Object.assign(cancel, { ready: Promise.all(registrations).then(() => undefined) });
}
