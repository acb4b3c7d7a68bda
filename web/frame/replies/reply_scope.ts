// Which item a reply belongs to. A view that starts work for the item it shows (a title, a
// channel, a conversation, an account, an open dialog) takes a ticket from its scope; when the
// reply comes, the ticket tells whether the view is still on that item. Moving the scope to
// another item aborts the signal of every ticket taken for the one before, so a reply that
// arrives late is dropped, or applied to its own item's record, never to the item shown now.

export interface ReplyTicket<K> {
  // The item the work was started for.
  readonly key: K;
  // Aborted once the reply may no longer be applied to what the view shows.
  readonly signal: AbortSignal;
  // The scope has stayed on `key` since the ticket was taken, and no newer ticket of the same
  // kind was taken since.
  current(): boolean;
}

export class ReplyScope<K> {
  private m_key: K;
  private m_closed = false;
  // Shared by the tickets taken without a kind since the last move.
  private m_controller = new AbortController();
  // The latest ticket of each kind, whose reply alone may land ("latest wins").
  private readonly m_latest = new Map<string, AbortController>();

  constructor(key: K) {
    this.m_key = key;
  }

  get key(): K {
    return this.m_key;
  }

  // Whether the scope is on `key` now. Unlike a ticket's `current`, this is also true when the
  // view went elsewhere and came back: the place where a finished change to that item shows.
  holds(key: K): boolean {
    return !this.m_closed && Object.is(this.m_key, key);
  }

  // Moves to another item; the same item again changes nothing.
  select(key: K): void {
    if (Object.is(key, this.m_key)) return;
    this.m_key = key;
    this.renew();
  }

  // Stays on the item but drops everything begun so far (a dialog opened afresh for the same
  // item, a reload that replaces what was asked before).
  renew(): void {
    this.m_controller.abort();
    this.m_controller = new AbortController();
    for (const controller of this.m_latest.values()) controller.abort();
    this.m_latest.clear();
  }

  // The view has gone: every reply still due is dropped, and tickets taken later are never current.
  close(): void {
    this.m_closed = true;
    this.renew();
  }

  // A view that mounts again (React's development double mount) takes its scope back.
  open(): void {
    this.m_closed = false;
  }

  // A ticket for work started now for the scope's item. With a kind, a newer ticket of that kind
  // makes this one stale: two loads of one list, the older one answering last.
  begin(kind?: string): ReplyTicket<K> {
    const key = this.m_key;
    let controller = this.m_controller;
    if (kind !== undefined) {
      this.m_latest.get(kind)?.abort();
      controller = new AbortController();
      if (this.m_closed) controller.abort();
      else this.m_latest.set(kind, controller);
    }
    const signal = controller.signal;
    return { key, signal, current: () => !signal.aborted && !this.m_closed };
  }
}
