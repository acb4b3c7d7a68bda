// Whether the web API answers the page's polls. A poll that fails because the service cannot be
// reached counts; a few of them in a row mean the service went away during use, and the first
// answer of any poll means it is back. Every request's success is heard here too (the client
// reports it): the shell's "cannot be reached" notice goes with the first one.
import { isApiFailure, type ApiFailure } from '../api/failures';

export interface ReachState {
  unreachable: boolean;
  // The latest failure while unreachable: its cause is what the notice says.
  failure: ApiFailure | null;
}

export type ReachListener = (state: ReachState) => void;

// Two in a row: one lost poll is a hiccup, the second says the service is away.
const UNREACHABLE_AFTER = 2;

const REACHABLE: ReachState = { unreachable: false, failure: null };

export class ServiceReach {
  private m_inRow = 0;
  private m_state: ReachState = REACHABLE;
  private readonly m_listeners = new Set<ReachListener>();
  private readonly m_successes = new Set<() => void>();

  constructor(private readonly threshold = UNREACHABLE_AFTER) {}

  get state(): ReachState {
    return this.m_state;
  }

  // A request succeeded: the service is there.
  answered(): void {
    this.heard();
    for (const listener of [...this.m_successes]) listener();
  }

  // The service answered, if only with a refusal.
  private heard(): void {
    this.m_inRow = 0;
    if (this.m_state.unreachable) this.set(REACHABLE);
  }

  // A poll failed. Only a service out of reach counts; a refusal is an answer and a cancelled
  // or unreadable reply says nothing about it.
  failed(error: unknown): void {
    if (isApiFailure(error, 'unreachable')) {
      this.m_inRow += 1;
      if (this.m_inRow < this.threshold) return;
      if (this.m_state.failure?.causeText !== error.causeText || !this.m_state.unreachable) this.set({ unreachable: true, failure: error });
      return;
    }
    if (isApiFailure(error, 'refused') || isApiFailure(error, 'session')) this.heard();
  }

  // Forgets what was seen (a sign-out, or the shell's own check answered).
  reset(): void {
    this.m_inRow = 0;
    if (this.m_state !== REACHABLE) this.set(REACHABLE);
  }

  // Told of every success of a request.
  onSuccess(listener: () => void): () => void {
    this.m_successes.add(listener);
    return () => this.m_successes.delete(listener);
  }

  subscribe(listener: ReachListener): () => void {
    this.m_listeners.add(listener);
    return () => this.m_listeners.delete(listener);
  }

  private set(state: ReachState): void {
    this.m_state = state;
    for (const listener of [...this.m_listeners]) listener(state);
  }
}

// The page's one record of it, fed by every poller.
export const serviceReach = new ServiceReach();
