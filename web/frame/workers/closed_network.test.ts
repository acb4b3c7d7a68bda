import { describe, expect, it } from 'vitest';
import { closeNetwork } from './closed_network';

// A scope shaped like a worker's: some names on the object itself, some on its prototypes.
function workerLikeScope() {
  const base = { fetch: () => 'fetched', caches: {}, postMessage: () => undefined };
  const middle = Object.create(base) as Record<string, unknown>;
  Object.assign(middle, { importScripts: () => undefined, WebSocket: class {} });
  const scope = Object.create(middle) as Record<string, unknown>;
  Object.assign(scope, { XMLHttpRequest: class {}, EventSource: class {}, Worker: class {}, onmessage: null });
  return scope;
}

describe('a worker closing its network', () => {
  it('removes every way out wherever it sits on the scope, and keeps the rest', () => {
    const scope = workerLikeScope();
    expect(closeNetwork(scope)).toEqual([]);
    for (const name of ['fetch', 'caches', 'importScripts', 'WebSocket', 'XMLHttpRequest', 'EventSource', 'Worker']) expect(name in scope, name).toBe(false);
    expect(typeof scope.postMessage).toBe('function');
    expect('onmessage' in scope).toBe(true);
  });

  it('names what it could not remove', () => {
    const scope = workerLikeScope();
    Object.defineProperty(scope, 'fetch', { value: () => 'fetched', configurable: false });
    expect(closeNetwork(scope)).toEqual(['fetch']);
  });
});
