// The player's one match beacon on the web API, mirroring the one slot the local game server
// keeps for a game: a beacon the game posts replaces the one before it (which is withdrawn),
// and a cancellation, the game's exit or the end of the session withdraws the live one. A game
// may post many beacons in a burst: they are coalesced, so that at most one creation is in
// flight, the latest beacon posted wins, and creations start at most once per `minGapMs`.
// A beacon whose creation was still on its way when it was withdrawn is cancelled as soon as
// its id comes back. Pure state and injected timers, so that it is tested as a table.

export const BEACON_MIN_GAP_MS = 2_000;

// `L` is what the service gave back for a created beacon (its id, and whatever the caller
// needs to cancel it later).
export interface BeaconSlotDeps<P, L> {
  create(payload: P): Promise<L | null>;
  cancel(live: L): void;
  now(): number;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
  onCreateFailed?(error: unknown): void;
  onCreated?(live: L): void;
  minGapMs?: number;
}

export class BeaconSlot<P, L> {
  private m_live: L | null = null;
  // The beacon waiting to be created: the latest one posted.
  private m_pending: P | null = null;
  private m_inFlight = false;
  // Whether the game still wants a beacon (false once it was withdrawn).
  private m_wanted = false;
  private m_lastStart = Number.NEGATIVE_INFINITY;
  private m_timer: unknown = null;
  private m_closed = false;

  constructor(private readonly deps: BeaconSlotDeps<P, L>) {}

  get live(): L | null {
    return this.m_live;
  }

  get creating(): boolean {
    return this.m_inFlight;
  }

  // The game posted a beacon; it replaces whatever was posted before.
  post(payload: P): void {
    if (this.m_closed) return;
    this.m_wanted = true;
    this.m_pending = payload;
    this.pump();
  }

  // The game cancelled its beacon, or the game is gone: the live one is withdrawn, one on its
  // way is withdrawn when it arrives, and nothing waiting is sent.
  withdraw(): void {
    this.m_wanted = false;
    this.m_pending = null;
    this.stopTimer();
    this.dropLive();
  }

  // The session ended: as withdraw, and nothing posted later is sent by this slot.
  close(): void {
    this.withdraw();
    this.m_closed = true;
  }

  private dropLive(): void {
    const live = this.m_live;
    this.m_live = null;
    if (live !== null) this.deps.cancel(live);
  }

  private stopTimer(): void {
    if (this.m_timer !== null) this.deps.clearTimer(this.m_timer);
    this.m_timer = null;
  }

  private pump(): void {
    if (this.m_inFlight || this.m_pending === null || this.m_timer !== null) return;
    const wait = this.m_lastStart + (this.deps.minGapMs ?? BEACON_MIN_GAP_MS) - this.deps.now();
    if (wait > 0) {
      this.m_timer = this.deps.setTimer(() => {
        this.m_timer = null;
        this.pump();
      }, wait);
      return;
    }
    const payload = this.m_pending;
    this.m_pending = null;
    this.m_inFlight = true;
    this.m_lastStart = this.deps.now();
    // The replaced beacon goes as its successor is created.
    this.dropLive();
    let creation: Promise<L | null>;
    try {
      creation = this.deps.create(payload);
    } catch (error) {
      creation = Promise.reject(error);
    }
    creation.then(
      (live) => this.settle(live),
      (error: unknown) => {
        this.m_inFlight = false;
        this.deps.onCreateFailed?.(error);
        this.pump();
      },
    );
  }

  private settle(live: L | null): void {
    this.m_inFlight = false;
    if (live === null) {
      this.pump();
      return;
    }
    if (!this.m_wanted) {
      this.deps.cancel(live);
      return;
    }
    this.m_live = live;
    this.deps.onCreated?.(live);
    // A newer beacon posted meanwhile replaces this one in its turn.
    this.pump();
  }
}
