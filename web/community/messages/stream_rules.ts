// How a message stream grows: a channel's or a conversation's first page, what a poll adds, and
// the outcome of a send, for any record with an id and a creation time.
import { appendTo, idsOf, withIds } from '../../frame/lists/appended';
import { shareTexts, textTable } from '../../frame/lists/shared_texts';

// How many of the list's last records a poll's new ones take their repeated strings from.
const TEXTS_FROM_LAST = 64;

// What a stream needs of a record; the two page-only fields mark one's own message on its way
// and why it did not go.
export interface StreamEntry {
  id: string;
  createdAt?: string;
  isSending?: boolean;
  error?: string;
}

// The list once the send's outcome is known. A poll may already have fetched the sent message
// (the cursor does not move past it on send), so the pending entry then simply goes.
export function settleSend<T extends StreamEntry>(list: T[], tempId: string, sent: T | null): T[] {
  if (sent === null) return settleFailure(list, tempId, tempId, 'Failed to send');
  if (list.some((message) => message.id === sent.id)) return list.filter((message) => message.id !== tempId);
  return list.map((message) => (message.id === tempId ? { ...sent, isSending: false } : message));
}

// A send that was not confirmed: the entry keeps its place and its text, takes the id it is now
// known by (the copy kept on this machine), and says why.
export function settleFailure<T extends StreamEntry>(list: T[], tempId: string, keptId: string, error: string): T[] {
  return list.map((message) => (message.id === tempId ? { ...message, id: keptId, isSending: false, error } : message));
}

// An entry that failed goes again: it shows as on its way until the outcome is known.
export function resending<T extends StreamEntry>(list: T[], id: string): T[] {
  return list.map((message) => (message.id === id ? { ...message, isSending: true, error: undefined } : message));
}

// A channel's or a conversation's first page, taken into the list the view holds: it replaces
// what was shown (another channel's messages, or this one's from before), except the user's own
// entries made since (a send on its way, confirmed or failed while the page loaded), which it does
// not hold yet and which stay after it; then the entries that could not be sent before, which
// the page never holds.
export function withFirstPage<T extends StreamEntry>(list: T[], reply: T[], ownSince: (entry: T) => boolean, unsent: T[] = []): PollMerge<T> {
  const page = firstLoad(reply);
  const held = new Set(page.list.map((message) => message.id));
  const out = [...page.list];
  for (const entry of [...list.filter(ownSince), ...unsent]) {
    if (held.has(entry.id)) continue;
    held.add(entry.id);
    out.push(entry);
  }
  return { list: withIds(out, held), cursor: page.cursor };
}

export interface PollMerge<T extends StreamEntry> {
  list: T[];
  // The new cursor, or null when it stays.
  cursor: string | null;
}

// Appends the entries of a poll reply that the list does not hold yet, in reply order. The
// cursor only ever follows records the web API returned, so a page clock ahead of the server's
// can never hide other people's messages. The new entries' `repeats` fields hold the strings the
// list's last ones hold, where their values are the same.
export function mergePollReply<T extends StreamEntry>(list: T[], reply: T[], repeats: readonly string[] = []): PollMerge<T> {
  if (reply.length === 0) return { list, cursor: null };
  // The list's ids are kept with it and carried over as it grows: a poll of a long channel looks
  // its few records up rather than going through the whole list.
  const held = idsOf(list);
  const taken = new Set<string>();
  const fresh: T[] = [];
  for (const message of reply) {
    if (held.has(message.id) || taken.has(message.id)) continue;
    taken.add(message.id);
    fresh.push(message);
  }
  if (fresh.length === 0) return { list, cursor: null };
  if (repeats.length > 0) shareTexts(fresh, repeats, textTable(list.slice(-TEXTS_FROM_LAST), repeats));
  return { list: appendTo(list, fresh), cursor: fresh[fresh.length - 1].createdAt ?? null };
}

// The first load's list without repeated ids, and its cursor.
export function firstLoad<T extends StreamEntry>(reply: T[]): PollMerge<T> {
  const merged = mergePollReply<T>([], reply);
  return { list: merged.list, cursor: reply.length > 0 ? (reply[reply.length - 1].createdAt ?? null) : null };
}
