// Unsent messages kept by the view while it is open, by stream, in the order they were written:
// for a stream whose web API client keeps nothing on this machine.
import type { UnsentStore } from './useMessageStream';

// `stamp` marks an entry as its stream's (the stream it is kept under).
export function unsentInView<T extends { id: string }>(stamp: (entry: T, streamId: string) => T): UnsentStore<T> {
  const kept = new Map<string, T[]>();
  const set = (streamId: string, entries: T[]) => {
    if (entries.length === 0) kept.delete(streamId);
    else kept.set(streamId, entries);
  };
  const of = (streamId: string) => kept.get(streamId) ?? [];
  return {
    of,
    keep: (streamId, entry) => {
      const marked = stamp(entry, streamId);
      const entries = of(streamId);
      const at = entries.findIndex((held) => held.id === marked.id);
      set(streamId, at < 0 ? [...entries, marked] : entries.map((held, index) => (index === at ? marked : held)));
    },
    drop: (streamId, entryId) => set(streamId, of(streamId).filter((entry) => entry.id !== entryId)),
  };
}
