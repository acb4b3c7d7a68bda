// Reading the friends reply as a change of the previous reading. The reply is parsed and decoded
// exactly as the web API client decodes it (the same decoders); what is handed over is the
// reading with each list's entries that equal an entry of the previous reading given as that
// entry's place in it, so that only changed records cross from a worker to the page, and the
// page puts its own records back in their places. The same code runs in the friends worker and,
// where there are no workers, on the page itself.
import { replyOf } from '../../frame/api/deadline';
import { FRIEND_LISTS, FriendsReplyRecord } from '../../frame/api/records_social';
import type { FriendEntry, FriendsReply } from '../../frame/api/types';
import { readReplyWithLists } from '../../frame/api/read_reply';
import { sameJson } from '../../frame/lists/list_merge';

const LISTS = FRIEND_LISTS;

// A list's entries: a changed or new record, or the place of an equal one in the previous list.
type ListChange = (FriendEntry | number)[];
// The reading with its lists as changes; null when it equals the previous reading throughout.
export type FriendsChange = (Omit<FriendsReply, (typeof LISTS)[number]> & Record<(typeof LISTS)[number], ListChange>) | null;

const keyOf = (entry: FriendEntry) => String(entry.friendshipId);

function listChange(previous: readonly FriendEntry[], next: readonly FriendEntry[]): { change: ListChange; same: boolean } {
  const places = new Map<string, number>();
  for (let index = 0; index < previous.length; index++) places.set(keyOf(previous[index]), index);
  let same = previous.length === next.length;
  const change = next.map((entry, index): FriendEntry | number => {
    const place = places.get(keyOf(entry));
    if (place !== undefined && sameJson(previous[place], entry)) {
      if (place !== index) same = false;
      return place;
    }
    same = false;
    return entry;
  });
  return { change, same };
}

// The fields of a reading besides its lists.
function othersOf(reading: FriendsReply): Record<string, unknown> {
  const others: Record<string, unknown> = { ...reading };
  for (const list of LISTS) delete others[list];
  return others;
}

// The reply's text read as the client reads it, and its change from `previous` (the previous
// reading, or null). A text that is not JSON fails as the client's reading fails.
async function readFriendsChange(previous: FriendsReply | null, text: string): Promise<{ reading: FriendsReply; change: FriendsChange }> {
  const body = await replyOf(200, 'OK', text).json();
  return changeOf(previous, readReplyWithLists(FriendsReplyRecord, body, 'friends', LISTS));
}

// The same for a text that may be the very text of the previous reading: that text is the previous
// reading unchanged, and is not read again.
export async function readFriendsTextChange(previous: FriendsReply | null, previousText: string | null, text: string): Promise<{ reading: FriendsReply; change: FriendsChange }> {
  if (previous !== null && text === previousText) return { reading: previous, change: null };
  return readFriendsChange(previous, text);
}

function changeOf(previous: FriendsReply | null, reading: FriendsReply): { reading: FriendsReply; change: FriendsChange } {
  if (previous === null) return { reading, change: reading as FriendsChange };
  const change: Record<string, unknown> = { ...reading };
  let same = sameJson(othersOf(previous), othersOf(reading));
  for (const list of LISTS) {
    const listed = listChange(previous[list], reading[list]);
    change[list] = listed.change;
    same &&= listed.same;
  }
  return { reading, change: same ? null : (change as FriendsChange) };
}

// The reading a change describes, made of the previous reading's records where they are equal;
// the previous reading itself when nothing changed.
export function applyFriendsChange(previous: FriendsReply | null, change: FriendsChange): FriendsReply {
  if (change === null) {
    if (previous === null) throw new Error('no previous friends reading to keep');
    return previous;
  }
  const reading: Record<string, unknown> = { ...change };
  for (const list of LISTS) {
    const before = previous?.[list] ?? [];
    reading[list] = change[list].map((entry) => {
      if (typeof entry !== 'number') return entry;
      const kept = before[entry];
      if (kept === undefined) throw new Error('a friends change out of step with its reading');
      return kept;
    });
  }
  return reading as FriendsReply;
}
