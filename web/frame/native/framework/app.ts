// Framework module: the application's version, answered by the native side.
import { internals } from './core';

export function getVersion(): Promise<string> {
  return internals().version();
}
