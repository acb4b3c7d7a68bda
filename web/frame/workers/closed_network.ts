// What a worker of the page could reach the network or start code with, taken away before its
// own code runs: the workers only read what the page hands them. The page's policy, which the
// workers inherit (policy_worker.ts), already refuses eval and scripts from elsewhere; this
// also closes the origins that policy leaves open to the page (https and loopback).
const REACHING_OUT = ['fetch', 'XMLHttpRequest', 'WebSocket', 'WebTransport', 'EventSource', 'importScripts', 'caches', 'Worker', 'SharedWorker'];

// Removes them from the scope and its prototypes; answers the names still reachable.
export function closeNetwork(scope: object): string[] {
  for (let target: object | null = scope; target !== null; target = Object.getPrototypeOf(target) as object | null) {
    for (const name of REACHING_OUT) {
      if (Object.prototype.hasOwnProperty.call(target, name)) Reflect.deleteProperty(target, name);
    }
  }
  return REACHING_OUT.filter((name) => name in scope);
}

// The first thing each worker does. A worker that cannot close its network fails at its start,
// and the page reads on its own thread instead.
export function closeWorkerNetwork(scope: object): void {
  const open = closeNetwork(scope);
  if (open.length > 0) throw new Error(`The worker could not close ${open.join(', ')}.`);
}
