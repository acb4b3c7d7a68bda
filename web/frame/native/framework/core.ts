// Framework module: command invocation. Loaded on the page's first native call.
import type { TovrenInternals } from './internals';

export interface InvokeOptions {
  headers?: Record<string, string>;
}

export function internals(): TovrenInternals {
  const found = typeof window === 'undefined' ? undefined : window.__TOVREN_INTERNALS__;
  if (!found) throw new Error('The launcher bridge is not available');
  return found;
}

export function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
  _options?: InvokeOptions,
): Promise<T> {
  return internals().invoke(command, args) as Promise<T>;
}

// Tells the native side that the page's listeners are in place, so queued events may flow.
export function ready(): void {
  internals().ready();
}
