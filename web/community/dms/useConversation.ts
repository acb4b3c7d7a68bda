// The open conversation's messages: its latest page first, then every 2.5 seconds what is newer
// than the cursor. The cursor follows only what the web API returned (never one's own send), so
// a message of the other side stamped just before it is still fetched; repeats are caught by id.
// A poll that brings nothing new changes nothing; new messages are appended, and only their rows
// are drawn anew.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame';
import { firstLoad, mergePollReply, settleSend } from '../chat/chat_rules';
import { useEndScrollAfterCommit, type PaneScroll } from '../chat/useChannelMessages';
import { DM_MESSAGE_POLL_MS, type DmMessage } from './dm_rules';

const FIRST_SCROLL_MS = 50;

export function useConversation(conversationId: string | null, scroll: PaneScroll) {
  const [messages, setMessages] = useState<DmMessage[]>([]);
  const [loading, setLoading] = useState(false);
  const list = useRef<DmMessage[]>([]);
  const cursor = useRef<string | null>(null);
  // The conversation whose replies may still change the list; a switch makes older ones stale.
  const current = useRef<string | null>(null);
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

  useEffect(() => {
    current.current = conversationId;
    commit([]);
    cursor.current = null;
    if (conversationId === null) {
      setLoading(false);
      return;
    }
    let live = true;
    // The first answer replaces the list, whichever of the first load and an early poll it is.
    let loaded = false;
    const take = (reply: DmMessage[]): boolean => {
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

    setLoading(true);
    apiClient
      .getDMMessages(conversationId)
      .then((reply) => {
        if (!live) return;
        take(reply);
        scrollSoon();
      })
      .catch((error: unknown) => console.error('Failed to load initial DM messages:', error))
      .finally(() => {
        if (live) setLoading(false);
      });

    const timer = setInterval(() => {
      apiClient
        .getDMMessages(conversationId, cursor.current ?? undefined)
        .then((reply) => {
          if (!live || reply.length === 0) return;
          // Measured before the new rows are drawn; the scroll waits until they are.
          const near = pane.current.nearBottom();
          const changed = take(reply);
          if (!near) return;
          if (changed) scrollAfterCommit(true);
          else pane.current.scrollToEnd(true);
        })
        .catch(() => undefined);
    }, DM_MESSAGE_POLL_MS);

    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [conversationId, commit, scrollSoon, scrollAfterCommit]);

  useEffect(
    () => () => {
      for (const timer of timers.current) clearTimeout(timer);
    },
    [],
  );

  const append = useCallback(
    (message: DmMessage) => {
      commit([...list.current, message]);
      scrollSoon();
    },
    [commit, scrollSoon],
  );

  // The send's outcome, for the conversation it was sent in only.
  const settle = useCallback(
    (forConversation: string, tempId: string, sent: DmMessage | null) => {
      if (current.current === forConversation) commit(settleSend(list.current, tempId, sent));
    },
    [commit],
  );

  const remove = useCallback((id: string) => commit(list.current.filter((message) => message.id !== id)), [commit]);

  // The whole latest page again, as after an invite, which is not shown optimistically.
  const refetch = useCallback(
    async (forConversation: string) => {
      const reply = await apiClient.getDMMessages(forConversation);
      // The client answers a failed read with an empty list; a conversation that has just been
      // written to is never empty, so the history on screen stays rather than vanishing.
      if (current.current !== forConversation || reply.length === 0) return;
      commit(firstLoad(reply).list);
      scrollSoon();
    },
    [commit, scrollSoon],
  );

  return { messages, loading, append, settle, remove, refetch };
}
