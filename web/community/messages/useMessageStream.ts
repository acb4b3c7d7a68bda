// The open stream's messages (a channel's or a conversation's): its first page, then every few
// seconds what is newer than the cursor, through the page's one poller (one request at a time,
// backing off while the service fails). The cursor follows only what the web API returned
// (never one's own send), so a message of someone else stamped just before it is still fetched;
// repeats are caught by id. A poll that brings nothing new changes nothing; new messages are
// appended, and only their rows are drawn anew. A first page never wipes what the user sent
// while it loaded, and brings back the stream's messages that could not be sent.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { usePoller } from '../../frame/polling/usePoller';
import { ReplyShapeError } from '../../frame/api/read_reply';
import { appendTo } from '../../frame/lists/appended';
import { mergePollReply, resending, settleFailure, settleSend, withFirstPage, type StreamEntry } from './stream_rules';

export interface PaneScroll {
  scrollToEnd: (smooth?: boolean) => void;
  // Was the pane within a short distance of its bottom before new messages came?
  nearBottom: () => boolean;
}

// Where the messages not (yet) confirmed sent are kept, by stream, in the order they were written.
export interface UnsentStore<T> {
  of: (streamId: string) => T[];
  keep: (streamId: string, entry: T) => void;
  drop: (streamId: string, entryId: string) => void;
}

// What a view tells the stream: how its messages are read and where its unsent ones live.
export interface MessageSource<T extends StreamEntry> {
  pollMs: number;
  // The stream an entry belongs to.
  streamOf: (entry: T) => string;
  // The first page (`after` undefined) or what is newer than the cursor. A long first page may
  // tell its last rows to `onFirstRows` before the rest of it is read.
  read: (streamId: string, after: string | undefined, signal?: AbortSignal, onFirstRows?: (rows: T[]) => void) => Promise<T[]>;
  unsent: UnsentStore<T>;
  // When a stream opens: the previous one's messages stay on screen until its first rows come,
  // or its own unsent messages show at once (and one's own entries are counted afresh).
  opening: 'keeps-previous' | 'shows-unsent';
  // What stands in when the first page fails (the copy kept on this machine), if anything.
  standIn?: (streamId: string) => T[];
  // How a poll that brings new messages pulls a pane at its end down.
  pollScroll: 'smooth' | 'instant';
  // The fields whose values the stream's records repeat (one copy of each is kept).
  repeats: readonly string[];
  logs: { firstPage: string; reload: string };
}

const SCROLL_SOON_MS = 50;

// Runs a scroll to the end once the list it asks for has been drawn: the rows a poll appends
// are not in the page until React has committed them.
function useEndScrollAfterCommit(scroll: { current: PaneScroll }, committed: unknown) {
  const pending = useRef<boolean | null>(null);
  useLayoutEffect(() => {
    if (pending.current === null) return;
    const smooth = pending.current;
    pending.current = null;
    scroll.current.scrollToEnd(smooth);
  }, [committed, scroll]);
  return useCallback((smooth: boolean) => {
    pending.current = smooth;
  }, []);
}

export function useMessageStream<T extends StreamEntry>(streamId: string | null, scroll: PaneScroll, source: MessageSource<T>) {
  const [messages, setMessages] = useState<T[]>([]);
  // Why the open stream's first page could not be loaded, until it is; or why its latest poll's
  // reply could not be read (the messages shown stay), until one can.
  const [loadError, setLoadError] = useState<unknown>(null);
  // The stream whose first page came or failed: until then an empty pane is still loading.
  const [settled, setSettled] = useState<string | null>(null);
  const list = useRef<T[]>([]);
  const cursor = useRef<string | null>(null);
  const loaded = useRef(false);
  // The stream whose replies may still change the list; a switch makes older ones stale.
  const current = useRef<string | null>(null);
  // The entries the user's sends added, by id (the temporary, the kept and the confirmed one).
  const own = useRef(new Set<string>());
  // Whether the list shows a long stream's last messages only, the rest still being read.
  const provisional = useRef(false);
  const firstScroll = useRef<ReturnType<typeof setTimeout> | null>(null);
  const sendScrolls = useRef(new Set<ReturnType<typeof setTimeout>>());
  const pane = useRef(scroll);
  pane.current = scroll;
  const latest = useRef(source);
  latest.current = source;
  const scrollAfterCommit = useEndScrollAfterCommit(pane, messages);

  const commit = useCallback((next: T[]) => {
    list.current = next;
    setMessages(next);
  }, []);

  const scrollSoon = () => {
    if (firstScroll.current) clearTimeout(firstScroll.current);
    firstScroll.current = setTimeout(() => {
      firstScroll.current = null;
      pane.current.scrollToEnd();
    }, SCROLL_SOON_MS);
  };

  useEffect(() => {
    current.current = streamId;
    loaded.current = false;
    cursor.current = null;
    setLoadError(null);
    setSettled(null);
    if (latest.current.opening === 'shows-unsent') {
      own.current.clear();
      commit(streamId === null ? [] : latest.current.unsent.of(streamId));
    }
    return () => {
      if (firstScroll.current) clearTimeout(firstScroll.current);
      firstScroll.current = null;
    };
  }, [streamId, commit]);

  useEffect(
    () => () => {
      for (const timer of sendScrolls.current) clearTimeout(timer);
    },
    [],
  );

  const ownHere = (id: string) => (entry: T) => own.current.has(entry.id) && latest.current.streamOf(entry) === id;

  const takeFirstPage = (id: string, reply: T[], cursorFrom: 'reply' | 'kept') => {
    const first = withFirstPage(list.current, reply, ownHere(id), latest.current.unsent.of(id));
    // The whole stream after its last messages: a pane still at its end stays there; one the
    // user scrolled up in meanwhile is left where it is.
    const stayAtEnd = !provisional.current || firstScroll.current !== null || pane.current.nearBottom();
    loaded.current = true;
    provisional.current = false;
    commit(first.list);
    if (cursorFrom === 'reply') cursor.current = first.cursor;
    setLoadError(null);
    setSettled(id);
    if (stayAtEnd) scrollSoon();
  };

  const poller = usePoller(streamId, {
    intervalMs: source.pollMs,
    immediate: true,
    poll: (signal) => {
      const id = streamId as string;
      const read = latest.current.read;
      if (loaded.current) return read(id, cursor.current ?? undefined, signal);
      provisional.current = false;
      // A long stream's last messages are drawn while the rest of it is read.
      const onFirstRows = (rows: T[]) => {
        if (signal.aborted || loaded.current) return;
        provisional.current = true;
        commit(withFirstPage(list.current, rows, ownHere(id), latest.current.unsent.of(id)).list);
        setLoadError(null);
        setSettled(id);
        scrollSoon();
      };
      return read(id, undefined, signal, onFirstRows);
    },
    take: (reply) => {
      const id = streamId as string;
      if (!loaded.current) {
        takeFirstPage(id, reply, 'reply');
        return;
      }
      setLoadError(null);
      if (reply.length === 0) return;
      // Measured before the new rows are drawn; the scroll waits until they are.
      const near = pane.current.nearBottom();
      const merged = mergePollReply(list.current, reply, latest.current.repeats);
      if (merged.cursor !== null) {
        commit(merged.list);
        cursor.current = merged.cursor;
      }
      if (!near) return;
      const smooth = latest.current.pollScroll === 'smooth';
      if (merged.cursor !== null) scrollAfterCommit(smooth);
      else pane.current.scrollToEnd(smooth);
    },
    onFailure: (error) => {
      if (loaded.current) {
        // An outage is the shell's to tell; a reply that could not be read only the stream knows of.
        if (error instanceof ReplyShapeError) setLoadError(error);
        return;
      }
      const id = streamId as string;
      console.error(latest.current.logs.firstPage, error);
      const standIn = latest.current.standIn;
      // What stands in keeps what the user sent meanwhile; the first page replaces it once it comes.
      if (standIn) commit(withFirstPage(list.current, standIn(id), ownHere(id)).list);
      setLoadError(error);
      setSettled(id);
    },
  });

  // An entry shows only in its own stream's list; the outcome of a send changes the list only
  // where the entry is shown, while what could not be sent is kept for its stream in any case.
  const shown = (id: string) => list.current.some((message) => message.id === id);

  const append = useCallback(
    (message: T) => {
      own.current.add(message.id);
      latest.current.unsent.keep(latest.current.streamOf(message), message);
      commit(appendTo(list.current, [message]));
      const timer = setTimeout(() => {
        sendScrolls.current.delete(timer);
        pane.current.scrollToEnd();
      }, SCROLL_SOON_MS);
      sendScrolls.current.add(timer);
    },
    [commit],
  );

  const settle = useCallback(
    (forStream: string, entryId: string, sent: T) => {
      latest.current.unsent.drop(forStream, entryId);
      if (!shown(entryId)) return;
      own.current.add(sent.id);
      commit(settleSend(list.current, entryId, sent));
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit],
  );

  // `keptId`: the id the unsent copy is known by from now on.
  const fail = useCallback(
    (forStream: string, entry: T, keptId: string, error: string) => {
      latest.current.unsent.keep(forStream, { ...entry, id: keptId, isSending: false, error });
      own.current.add(keptId);
      if (shown(entry.id)) commit(settleFailure(list.current, entry.id, keptId, error));
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit],
  );

  const find = useCallback((id: string) => list.current.find((message) => message.id === id) ?? null, []);

  const resend = useCallback(
    (id: string) => {
      const entry = find(id);
      if (entry) latest.current.unsent.keep(latest.current.streamOf(entry), { ...entry, isSending: true, error: undefined });
      commit(resending(list.current, id));
    },
    [commit, find],
  );

  const remove = useCallback(
    (id: string) => {
      const open = current.current;
      if (open) latest.current.unsent.drop(open, id);
      commit(list.current.filter((message) => message.id !== id));
    },
    [commit],
  );

  // The whole first page again (after a message the view does not show on its way, such as an
  // invite). A read that fails, or an empty answer of a stream just written to, keeps the
  // history on screen; the poll's cursor stays where it was and its id merge absorbs the repeat.
  const refetch = useCallback(
    async (forStream: string) => {
      let reply: T[];
      try {
        reply = await latest.current.read(forStream, undefined);
      } catch (error) {
        console.error(latest.current.logs.reload, error);
        return;
      }
      if (current.current !== forStream || reply.length === 0) return;
      takeFirstPage(forStream, reply, loaded.current ? 'kept' : 'reply');
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit],
  );

  const firstPageDue = streamId !== null && settled !== streamId;
  return { messages, firstPageDue, loadError, retryLoad: poller.runNow, append, settle, fail, resend, remove, find, refetch };
}

export type MessageStream<T extends StreamEntry> = ReturnType<typeof useMessageStream<T>>;
