// The open conversation's messages: its latest page first, then every 2.5 seconds what is newer
// than the cursor, through the page's one poller (one request at a time, backing off while the
// service fails). The cursor follows only what the web API returned (never one's own send), so
// a message of the other side stamped just before it is still fetched; repeats are caught by id.
// A poll that brings nothing new changes nothing; new messages are appended, and only their rows
// are drawn anew. Messages that could not be sent stay with their conversation while the view is
// open: a switch or a new first page brings them back, marked, and a first page never wipes
// what was sent while it loaded.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { usePoller } from '../../frame/polling/usePoller';
import { appendTo } from '../../frame/lists/appended';
import { mergePollReply, resending, settleFailure, settleSend, withFirstPage } from '../chat/chat_rules';
import { useEndScrollAfterCommit, type PaneScroll } from '../chat/useChannelMessages';
import { DM_MESSAGE_POLL_MS, type DmMessage } from './dm_rules';

const FIRST_SCROLL_MS = 50;

export function useConversation(conversationId: string | null, scroll: PaneScroll) {
  const [messages, setMessages] = useState<DmMessage[]>([]);
  const [loading, setLoading] = useState(false);
  // Why the open conversation's first page could not be loaded, until it is.
  const [loadError, setLoadError] = useState<unknown>(null);
  const list = useRef<DmMessage[]>([]);
  const cursor = useRef<string | null>(null);
  const loaded = useRef(false);
  // The conversation whose replies may still change the list; a switch makes older ones stale.
  const current = useRef<string | null>(null);
  // The entries the user's sends added to the open conversation, by id.
  const own = useRef(new Set<string>());
  // The messages not (yet) confirmed sent, on their way or failed, by conversation, in the order
  // they were written.
  const unsent = useRef(new Map<string, DmMessage[]>());
  const pane = useRef(scroll);
  pane.current = scroll;
  const scrollAfterCommit = useEndScrollAfterCommit(pane, messages);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const commit = useCallback((next: DmMessage[]) => {
    list.current = next;
    setMessages(next);
  }, []);

  const scrollSoon = useCallback(() => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      pane.current.scrollToEnd();
    }, FIRST_SCROLL_MS);
    timers.current.add(timer);
  }, []);

  const unsentOf = (id: string) => unsent.current.get(id) ?? [];
  const keepUnsent = (id: string, entries: DmMessage[]) => {
    if (entries.length === 0) unsent.current.delete(id);
    else unsent.current.set(id, entries);
  };
  const ownHere = (id: string) => (entry: DmMessage) => own.current.has(entry.id) && entry.conversationId === id;

  useEffect(() => {
    current.current = conversationId;
    own.current.clear();
    cursor.current = null;
    loaded.current = false;
    setLoadError(null);
    commit(conversationId === null ? [] : unsentOf(conversationId));
    setLoading(conversationId !== null);
  }, [conversationId, commit]);

  const takeFirstPage = (id: string, reply: DmMessage[], keepCursor = false) => {
    const first = withFirstPage(list.current, reply, ownHere(id), unsentOf(id));
    loaded.current = true;
    commit(first.list);
    if (!keepCursor) cursor.current = first.cursor;
    setLoadError(null);
    setLoading(false);
    scrollSoon();
  };

  const poller = usePoller(conversationId, {
    intervalMs: DM_MESSAGE_POLL_MS,
    immediate: true,
    poll: (signal) => apiClient.getDMMessages(conversationId as string, loaded.current ? (cursor.current ?? undefined) : undefined, 50, { strict: true, signal }),
    take: (reply) => {
      const id = conversationId as string;
      if (!loaded.current) {
        takeFirstPage(id, reply);
        return;
      }
      if (reply.length === 0) return;
      // Measured before the new rows are drawn; the scroll waits until they are.
      const near = pane.current.nearBottom();
      const merged = mergePollReply(list.current, reply);
      if (merged.cursor !== null) {
        commit(merged.list);
        cursor.current = merged.cursor;
      }
      if (!near) return;
      if (merged.cursor !== null) scrollAfterCommit(true);
      else pane.current.scrollToEnd(true);
    },
    onFailure: (error) => {
      if (loaded.current) return;
      console.error('Failed to load initial DM messages:', error);
      setLoadError(error);
      setLoading(false);
    },
  });

  useEffect(
    () => () => {
      for (const timer of timers.current) clearTimeout(timer);
    },
    [],
  );

  const keepEntry = (entry: DmMessage) => {
    const id = String(entry.conversationId);
    const entries = unsentOf(id);
    const at = entries.findIndex((kept) => kept.id === entry.id);
    keepUnsent(id, at < 0 ? [...entries, entry] : entries.map((kept, index) => (index === at ? entry : kept)));
  };

  const append = useCallback(
    (message: DmMessage) => {
      own.current.add(message.id);
      keepEntry(message);
      commit(appendTo(list.current, [message]));
      scrollSoon();
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit, scrollSoon],
  );

  // The send's outcome: the list changes only for the conversation it was sent in, while what
  // could not be sent is kept for that conversation in any case.
  const settle = useCallback(
    (forConversation: string, entryId: string, sent: DmMessage) => {
      keepUnsent(
        forConversation,
        unsentOf(forConversation).filter((entry) => entry.id !== entryId),
      );
      if (current.current !== forConversation) return;
      own.current.add(String(sent.id));
      commit(settleSend(list.current, entryId, sent));
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit],
  );

  const fail = useCallback(
    (forConversation: string, entryId: string, entry: DmMessage, error: string) => {
      keepEntry({ ...entry, conversationId: forConversation, isSending: false, error });
      if (current.current === forConversation) commit(settleFailure(list.current, entryId, entryId, error));
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit],
  );

  const resend = useCallback(
    (id: string) => {
      const entry = list.current.find((message) => message.id === id);
      if (entry) keepEntry({ ...entry, isSending: true, error: undefined });
      commit(resending(list.current, id));
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit],
  );

  const remove = useCallback(
    (id: string) => {
      const open = current.current;
      if (open) keepUnsent(open, unsentOf(open).filter((entry) => entry.id !== id));
      commit(list.current.filter((message) => message.id !== id));
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit],
  );

  const find = useCallback((id: string) => list.current.find((message) => message.id === id) ?? null, []);

  // The whole latest page again, as after an invite, which is not shown optimistically. A read
  // that fails keeps the history on screen.
  const refetch = useCallback(
    async (forConversation: string) => {
      let reply: DmMessage[];
      try {
        reply = await apiClient.getDMMessages(forConversation, undefined, 50, { strict: true });
      } catch (error) {
        console.error('Failed to load DM messages:', error);
        return;
      }
      // A conversation that has just been written to is never empty: an empty answer keeps the
      // history on screen rather than wiping it.
      if (current.current !== forConversation || reply.length === 0) return;
      // The poll's cursor stays where it was; its id merge absorbs the repeat.
      takeFirstPage(forConversation, reply, loaded.current);
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [commit, scrollSoon],
  );

  return { messages, loading, loadError, retryLoad: poller.runNow, append, settle, fail, resend, remove, find, refetch };
}
