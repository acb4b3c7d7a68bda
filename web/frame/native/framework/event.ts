// Framework module: event subscription.
import { internals } from './core';
import type { NativeEventEnvelope } from './internals';

export type UnlistenFn = () => void;

export interface ListenOptions {
  // Accepted for parity with the framework's interface; events reach every listener.
  target?: string;
}

export async function listen<T>(
  event: string,
  handler: (envelope: NativeEventEnvelope & { payload: T }) => void,
  _options?: ListenOptions,
): Promise<UnlistenFn> {
  let removed = false;
  const id = await internals().listen(event, (envelope) => {
    if (!removed) handler(envelope as NativeEventEnvelope & { payload: T });
  });
  return () => {
    if (removed) return;
    removed = true;
    void Promise.resolve(internals().unlisten(id)).catch(() => undefined);
  };
}
