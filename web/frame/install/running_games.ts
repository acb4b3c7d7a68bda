// Which titles' games run now, as this page started them: a title runs from its launch until the
// native side reports the exit of its process ("game-process-exited"). A start while the title
// runs, or while its launch is still under way (a double click), starts no second copy.
import { useSyncExternalStore } from 'react';
import type { GameProcessExitedPayload } from '../native/types';

export type LaunchOutcome = 'started' | 'already-running';

// What the title's button and its refusal say while the game runs.
export function runningNotice(name: string): string {
  return `${name} is already running. Close the game to start it again.`;
}

// A start refused because the title's game runs already, in the words of runningNotice.
export class AlreadyRunning extends Error {
  constructor(name: string) {
    super(runningNotice(name));
    this.name = 'AlreadyRunning';
  }
}

export class RunningGames {
  // Process ids by title; a launch that reported no id is kept as -1 until the title's exit.
  private readonly m_processes = new Map<string, Set<number>>();
  private readonly m_starting = new Set<string>();
  private readonly m_listeners = new Set<() => void>();
  private m_snapshot: ReadonlySet<string> = new Set();

  isRunning(appId: string): boolean {
    return this.m_snapshot.has(appId);
  }

  // The running titles' ids; a new set after every change, for React's external stores.
  running(): ReadonlySet<string> {
    return this.m_snapshot;
  }

  subscribe(listener: () => void): () => void {
    this.m_listeners.add(listener);
    return () => this.m_listeners.delete(listener);
  }

  // Starts the title's game unless it runs. A failed start rejects and leaves it not running.
  async launch(appId: string, start: () => Promise<unknown>): Promise<LaunchOutcome> {
    if (this.isRunning(appId)) return 'already-running';
    this.m_starting.add(appId);
    this.changed();
    try {
      const pid = await start();
      const processes = this.m_processes.get(appId) ?? new Set<number>();
      processes.add(typeof pid === 'number' && Number.isInteger(pid) ? pid : -1);
      this.m_processes.set(appId, processes);
      return 'started';
    } finally {
      this.m_starting.delete(appId);
      this.changed();
    }
  }

  // The exit of a process: of its title when the event names one, else of whichever title
  // started that process id.
  exited(payload: Partial<GameProcessExitedPayload> | null | undefined): void {
    const pid = typeof payload?.pid === 'number' ? payload.pid : null;
    const appId = typeof payload?.appId === 'string' && payload.appId !== '' ? payload.appId : null;
    const titles = appId !== null ? [appId] : [...this.m_processes].filter(([, pids]) => pid !== null && pids.has(pid)).map(([id]) => id);
    let change = false;
    for (const id of titles) {
      const processes = this.m_processes.get(id);
      if (!processes) continue;
      // A launch that reported no id is the one that exited; another process of the title that
      // this page did not start (an editor's play session, say) ends nothing.
      if (pid !== null && processes.has(pid)) processes.delete(pid);
      else if (pid === null || processes.has(-1)) processes.delete(processes.has(-1) ? -1 : [...processes][0]);
      else continue;
      if (processes.size === 0) this.m_processes.delete(id);
      change = true;
    }
    if (change) this.changed();
  }

  private changed(): void {
    this.m_snapshot = new Set([...this.m_processes.keys(), ...this.m_starting]);
    for (const listener of [...this.m_listeners]) listener();
  }
}

export function useRunningTitles(games: RunningGames): ReadonlySet<string> {
  return useSyncExternalStore(
    (listener) => games.subscribe(listener),
    () => games.running(),
  );
}
