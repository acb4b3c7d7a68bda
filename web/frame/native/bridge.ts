// The page's one way to the native host: commands, events and the version query. Outside the
// launcher's web view (a plain browser during development) commands get canned answers and no
// event ever arrives.
// The framework modules are a few hundred bytes together and every start needs them, so they
// come with the first chunk: the first command waits for no further fetch.
import * as app from './framework/app';
import * as core from './framework/core';
import * as events from './framework/event';
import type { NativeEventEnvelope } from './framework/internals';
import { standaloneInvoke } from './standalone_bridge';

export type UnlistenFn = () => void;

export function isNative(): boolean {
  return typeof window !== 'undefined' && window.__TOVREN_INTERNALS__ != null;
}

export function nativeHostVersion(): Promise<string> {
  return app.getVersion();
}

export async function invokeNative<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  if (!isNative()) return standaloneInvoke(command, args) as Promise<T>;
  return core.invoke<T>(command, args ?? {});
}

export async function listenNative<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  if (!isNative()) return () => undefined;
  return events.listen<T>(event, (envelope: NativeEventEnvelope & { payload: T }) => handler(envelope.payload));
}

let readySent = false;

// Called once the page's listeners can receive events; later calls do nothing.
export async function markNativeReady(): Promise<void> {
  if (readySent || !isNative()) return;
  readySent = true;
  core.ready();
}
