// The open channel's messages: its whole list first, then every few seconds what is newer than
// the cursor. Sends add to the list but never move the cursor, which follows only what the web
// API returned; a poll that brings one's own message again is caught by its id. A poll that
// brings nothing new leaves the list as it is (no state changes); one that brings new messages
// appends them, and only their rows are drawn anew.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame';
import { CHAT_MESSAGE_POLL_MS, firstLoad, mergePollReply, settleSend } from './chat_rules';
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
  const list = useRef<ChatMessage[]>([]);
  const cursor = useRef<string | null>(null);
  const pane = useRef(scroll);
  pane.current = scroll;
  const scrollAfterCommit = useEndScrollAfterCommit(pane, messages);

  const commit = useCallback((next: ChatMessage[]) => {
    list.current = next;
    setMessages(next);
  }, []);

  useEffect(() => {
    if (channelId === null) return;
    let live = true;
    // The first answer for this channel replaces the previous channel's list, whichever of the
    // first load and an early poll it is; later answers are merged.
    let loaded = false;
    let firstScroll: ReturnType<typeof setTimeout> | null = null;
    cursor.current = null;

    const take = (reply: ChatMessage[]): boolean => {
      if (!loaded) {
        loaded = true;
        const first = firstLoad(reply);
        commit(first.list);
        cursor.current = first.cursor;
        return true;
      }
      const merged = mergePollReply(list.current, reply);
      if (merged.cursor === null) return false;
      commit(merged.list);
      cursor.current = merged.cursor;
      return true;
    };

    apiClient
      .getChatMessages(channelId)
      .then((reply) => {
        if (!live) return;
        take(reply);
        firstScroll = setTimeout(() => pane.current.scrollToEnd(), FIRST_SCROLL_MS);
      })
      .catch((error: unknown) => console.error('Error loading initial messages:', error));

    const timer = setInterval(() => {
      apiClient
        .getChatMessages(channelId, cursor.current ?? undefined)
        .then((reply) => {
          if (!live || reply.length === 0) return;
          const near = pane.current.nearBottom();
          const changed = take(reply);
          if (!near) return;
          if (changed) scrollAfterCommit(false);
          else pane.current.scrollToEnd();
        })
        .catch(() => undefined);
    }, CHAT_MESSAGE_POLL_MS);

    return () => {
      live = false;
      clearInterval(timer);
      if (firstScroll) clearTimeout(firstScroll);
    };
  }, [channelId, commit, scrollAfterCommit]);

  const append = useCallback((message: ChatMessage) => commit([...list.current, message]), [commit]);
  const settle = useCallback((tempId: string, sent: ChatMessage | null) => commit(settleSend(list.current, tempId, sent)), [commit]);
  const remove = useCallback((id: string) => commit(list.current.filter((message) => message.id !== id)), [commit]);

  return { messages, append, settle, remove };
}
