// The page's one way to the native host: commands, events and the version query. Outside the
// launcher's web view (a plain browser during development) commands get canned answers and no
// event ever arrives.
import type { NativeEventEnvelope } from './framework/internals';
import { mockInvoke } from './mock';

type CoreModule = typeof import('./framework/core');
type EventModule = typeof import('./framework/event');
type AppModule = typeof import('./framework/app');

export type UnlistenFn = () => void;

export function isNative(): boolean {
  return typeof window !== 'undefined' && window.__TOVREN_INTERNALS__ != null;
}

// Each framework module is fetched once per page load; a failed fetch rejects the call that
// needed it and is tried again by the next one.
function lazy<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | null = null;
  return () => {
    if (!pending) {
      pending = load().catch((error: unknown) => {
        pending = null;
        throw error;
      });
    }
    return pending;
  };
}

export const loadCore = lazy<CoreModule>(() => import('./framework/core'));
export const loadEvent = lazy<EventModule>(() => import('./framework/event'));
export const loadApp = lazy<AppModule>(() => import('./framework/app'));

export async function invokeNative<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  if (!isNative()) return mockInvoke(command, args) as Promise<T>;
  const core = await loadCore();
  return core.invoke<T>(command, args ?? {});
}

export async function listenNative<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  if (!isNative()) return () => undefined;
  const events = await loadEvent();
  return events.listen<T>(event, (envelope: NativeEventEnvelope & { payload: T }) => handler(envelope.payload));
}

let readySent = false;

// Called once the page's listeners can receive events; later calls do nothing.
export async function markNativeReady(): Promise<void> {
  if (readySent || !isNative()) return;
  readySent = true;
  const core = await loadCore();
  core.ready();
}
