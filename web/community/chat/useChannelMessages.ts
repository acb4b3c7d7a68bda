// The open channel's messages: its whole list first, then every few seconds what is newer than
// the cursor, through the page's one poller (one request at a time, backing off while the
// service fails). Sends add to the list but never move the cursor, which follows only what the
// web API returned; a poll that brings one's own message again is caught by its id. A poll that
// brings nothing new leaves the list as it is (no state changes); one that brings new messages
// appends them, and only their rows are drawn anew. The first page never wipes what the user
// sent meanwhile, and brings back the messages of this channel that could not be sent before.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { usePoller } from '../../frame/polling/usePoller';
import { appendTo } from '../../frame/lists/appended';
import { CHAT_MESSAGE_POLL_MS, keptAsShown, mergePollReply, resending, settleFailure, settleSend, withFirstPage } from './chat_rules';
import type { ChatMessage } from './chat_types';

export interface PaneScroll {
  scrollToEnd: (smooth?: boolean) => void;
  // Was the pane within a short distance of its bottom before new messages came?
  nearBottom: () => boolean;
}

const FIRST_SCROLL_MS = 50;

// Runs a scroll to the end once the list it asks for has been drawn: the rows a poll appends
// are not in the page until React has committed them.
export function useEndScrollAfterCommit(scroll: { current: PaneScroll }, committed: unknown) {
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

export function useChannelMessages(channelId: string | null, scroll: PaneScroll) {
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  // Why the open channel's first page could not be loaded, until it is.
  const [loadError, setLoadError] = useState<unknown>(null);
  // The channel whose first page came or failed: until then an empty pane is still loading.
  const [settledChannel, setSettledChannel] = useState<string | null>(null);
  const list = useRef<ChatMessage[]>([]);
  const cursor = useRef<string | null>(null);
  // Whether the open channel's first page came.
  const loaded = useRef(false);
  // The entries the user's sends added, by id (the temporary, the kept and the confirmed one).
  const own = useRef(new Set<string>());
  const firstScroll = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pane = useRef(scroll);
  pane.current = scroll;
  const scrollAfterCommit = useEndScrollAfterCommit(pane, messages);

  const commit = useCallback((next: ChatMessage[]) => {
    list.current = next;
    setMessages(next);
  }, []);

  // A channel opened afresh: its first page comes next. Until it does, the previous channel's
  // messages stay on screen.
  useEffect(() => {
    loaded.current = false;
    cursor.current = null;
    setLoadError(null);
    return () => {
      if (firstScroll.current) clearTimeout(firstScroll.current);
      firstScroll.current = null;
    };
  }, [channelId]);

  // Whether the list shows a long channel's last messages only, the rest still being read.
  const provisional = useRef(false);
  const scrollToEndSoon = () => {
    if (firstScroll.current) clearTimeout(firstScroll.current);
    firstScroll.current = setTimeout(() => {
      firstScroll.current = null;
      pane.current.scrollToEnd();
    }, FIRST_SCROLL_MS);
  };

  const ownHere = (id: string) => (entry: ChatMessage) => own.current.has(entry.id) && entry.channelId === id;

  const poller = usePoller(channelId, {
    intervalMs: CHAT_MESSAGE_POLL_MS,
    immediate: true,
    poll: (signal) => {
      const id = channelId as string;
      if (loaded.current) return apiClient.getChatMessages(id, cursor.current ?? undefined, { strict: true, signal });
      provisional.current = false;
      // A long channel's last messages are drawn while the rest of it is read.
      const onFirstRows = (rows: ChatMessage[]) => {
        if (signal.aborted || loaded.current) return;
        provisional.current = true;
        commit(withFirstPage(list.current, rows, ownHere(id), keptAsShown(apiClient.unsentChatMessages(id))).list);
        setLoadError(null);
        setSettledChannel(id);
        scrollToEndSoon();
      };
      return apiClient.getChatMessages(id, undefined, { strict: true, signal, onFirstRows });
    },
    take: (reply) => {
      const id = channelId as string;
      if (!loaded.current) {
        const first = withFirstPage(list.current, reply, ownHere(id), keptAsShown(apiClient.unsentChatMessages(id)));
        // The whole channel after its last messages: a pane still at its end stays there; one the
        // user scrolled up in meanwhile is left where it is.
        const stayAtEnd = !provisional.current || firstScroll.current !== null || pane.current.nearBottom();
        loaded.current = true;
        provisional.current = false;
        commit(first.list);
        cursor.current = first.cursor;
        setLoadError(null);
        setSettledChannel(id);
        if (stayAtEnd) scrollToEndSoon();
        return;
      }
      if (reply.length === 0) return;
      const near = pane.current.nearBottom();
      const merged = mergePollReply(list.current, reply);
      if (merged.cursor !== null) {
        commit(merged.list);
        cursor.current = merged.cursor;
      }
      if (!near) return;
      if (merged.cursor !== null) scrollAfterCommit(false);
      else pane.current.scrollToEnd();
    },
    onFailure: (error) => {
      if (loaded.current) return;
      console.error('Error loading initial messages:', error);
      // The messages kept on this machine stand in (the last sent and those not sent), with
      // what the user sent meanwhile; the first page replaces them once it comes.
      const id = channelId as string;
      commit(withFirstPage(list.current, keptAsShown(apiClient.keptChatMessages(id)), ownHere(id)).list);
      setLoadError(error);
      setSettledChannel(id);
    },
  });

  const append = useCallback(
    (message: ChatMessage) => {
      own.current.add(message.id);
      commit(appendTo(list.current, [message]));
    },
    [commit],
  );
  const settle = useCallback(
    (tempId: string, sent: ChatMessage) => {
      own.current.add(sent.id);
      commit(settleSend(list.current, tempId, sent));
    },
    [commit],
  );
  const fail = useCallback(
    (tempId: string, keptId: string, error: string) => {
      own.current.add(keptId);
      commit(settleFailure(list.current, tempId, keptId, error));
    },
    [commit],
  );
  const resend = useCallback((id: string) => commit(resending(list.current, id)), [commit]);
  const remove = useCallback((id: string) => commit(list.current.filter((message) => message.id !== id)), [commit]);
  const find = useCallback((id: string) => list.current.find((message) => message.id === id) ?? null, []);

  const firstPageDue = channelId !== null && settledChannel !== channelId;
  return { messages, firstPageDue, loadError, retryLoad: poller.runNow, append, settle, fail, resend, remove, find };
}
