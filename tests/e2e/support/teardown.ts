// An ordered teardown: steps run last-added first, every step runs even when an earlier one
// failed or hung, and the failures come back together so that none hides another.
import type { ChildProcess } from 'node:child_process';

interface Step {
  what: string;
  run: () => unknown;
  timeoutMs: number;
}

export const STEP_TIMEOUT_MS = 30_000;

export class Teardown {
  #steps: Step[] = [];

  /** Adds a step; it runs before every step added earlier. */
  add(what: string, run: () => unknown, timeoutMs = STEP_TIMEOUT_MS): void {
    this.#steps.push({ what, run, timeoutMs });
  }

  /** Runs the steps added so far, newest first, and forgets them. Rejects with every failure. */
  async run(): Promise<void> {
    const failures: Error[] = [];
    for (const step of this.#steps.splice(0).reverse()) {
      try {
        await withinTime(step);
      } catch (error) {
        failures.push(new Error(`${step.what}: ${(error as Error)?.message ?? String(error)}`, { cause: error }));
      }
    }
    if (failures.length === 1) throw failures[0];
    if (failures.length > 1) throw new AggregateError(failures, failures.map((failure) => failure.message).join('\n'));
  }
}

async function withinTime(step: Step): Promise<void> {
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`did not finish within ${step.timeoutMs} ms`)), step.timeoutMs);
  });
  try {
    await Promise.race([Promise.resolve().then(step.run), late]);
  } finally {
    clearTimeout(timer);
  }
}

/** Ends a child process: SIGTERM, then SIGKILL once `graceMs` have passed. Rejects (after the
 * kill) when the grace ran out, since a process that ignores SIGTERM is a fault worth seeing. */
export async function endProcess(child: ChildProcess, graceMs = 10_000): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null || child.pid === undefined) return;
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  child.kill('SIGTERM');
  let timer: NodeJS.Timeout | undefined;
  const graceOver = await Promise.race([
    exited.then(() => false),
    new Promise<boolean>((resolve) => (timer = setTimeout(() => resolve(true), graceMs))),
  ]);
  clearTimeout(timer);
  if (!graceOver) return;
  child.kill('SIGKILL');
  await exited;
  throw new Error(`pid ${child.pid} did not end within ${graceMs} ms of SIGTERM and was killed`);
}
