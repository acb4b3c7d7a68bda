// What a worker of the page may do, asked inside the worker over the DevTools protocol: fetch
// another origin, import a module from plain http, and evaluate a string. Code that DevTools
// evaluates is exempt from the content-security policy, so the string is evaluated in a later
// task of the worker, as its own code would.
import assert from 'node:assert/strict';
import type { Page, Worker } from 'playwright-core';
import { waitUntil } from './page_session.ts';

// A plain-http origin on loopback, so a policy that let the import through would still reach
// nothing beyond this machine.
const FOREIGN_MODULE = 'http://127.0.0.2:9/module.js';

interface WorkerProbe {
  href: string;
  fetch: string;
  eval: string;
  importFrom: string;
  violations: string[];
}

// The page's next worker (the list reader's or the friends reader's), caught as it starts: an
// idle one is let go after a few seconds.
export function nextWorker(page: Page): Promise<Worker> {
  return page.waitForEvent('worker', { timeout: 20_000 });
}

async function probe(worker: Worker, otherOrigin: string): Promise<WorkerProbe> {
  // The worker's own script has run once it listens for the page.
  await waitUntil('the worker listening', () => worker.evaluate('typeof self.onmessage === "function"'));
  return worker.evaluate(`(async () => {
    const violations = [];
    self.addEventListener('securitypolicyviolation', (event) => violations.push(event.violatedDirective));
    const attempt = async (run) => { try { await run(); return 'ran'; } catch (error) { return String(error); } };
    const later = (run) => new Promise((done) => setTimeout(() => attempt(run).then(done), 0));
    const result = {
      href: String(self.location),
      fetch: await attempt(() => fetch(${JSON.stringify(`${otherOrigin}/worker-was-here`)})),
      eval: await later(() => eval('1 + 1')),
      importFrom: await attempt(() => import(${JSON.stringify(FOREIGN_MODULE)})),
    };
    for (let i = 0; i < 100 && !violations.includes('script-src-elem'); i++) await new Promise((done) => setTimeout(done, 20));
    return { ...result, violations };
  })()`);
}

// Asserts that the worker runs under the page's policy (started from a blob of the page's own
// origin, which hands it the page's policy) and that none of the three reaches out.
export async function assertWorkerShutIn(worker: Worker, pageOrigin: string, otherOrigin: string): Promise<void> {
  const seen = await probe(worker, otherOrigin);
  assert.ok(seen.href.startsWith(`blob:${pageOrigin}/`), seen.href);
  assert.notEqual(seen.fetch, 'ran', 'fetch to another origin');
  assert.match(seen.eval, /EvalError.*Content Security Policy/s, 'eval');
  assert.notEqual(seen.importFrom, 'ran', 'import() from plain http');
  assert.ok(seen.violations.includes('script-src') && seen.violations.includes('script-src-elem'), `the policy refused them: ${seen.violations.join(', ')}`);
}
