// The friends and conversation lists: loaded together when the view opens or the account
// changes, then every 15 seconds through the page's one poller, and again (awaited) after each
// friend or group action. A reload keeps the records that did not change, and leaves a list that
// did not change at all as the list the view holds, so that it draws nothing. A reload that fails
// keeps the last lists that came; the failure is kept for a view that has nothing to show.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { usePoller } from '../../frame/polling/usePoller';
import type { DMConversation, FriendsReply } from '../../frame/api/types';
import { reconcileList } from '../../frame/lists/list_merge';
import { EMPTY_FRIENDS, mergeFriends, SOCIAL_RELOAD_MS } from './dm_rules';
import { friendsReader, type FriendsReader } from './friends_reader';

const byId = (conversation: DMConversation) => String(conversation.id);

export function useSocialData(userId: string | null) {
  const [friendsData, setFriendsData] = useState<FriendsReply>(EMPTY_FRIENDS);
  const [conversations, setConversations] = useState<DMConversation[]>([]);
  const [loading, setLoading] = useState(userId !== null);
  // Why the latest load failed, until one succeeds.
  const [loadError, setLoadError] = useState<unknown>(null);

  useEffect(() => {
    // Another account's lists are never shown under this one while its own load.
    setFriendsData(EMPTY_FRIENDS);
    setConversations([]);
    setLoadError(null);
    setLoading(userId !== null);
  }, [userId]);

  // The poller is the account's: it starts afresh for another account, and what a load begun
  // for the previous one brings lands nowhere.
  // The friends reply is read off the main thread, by a reader that lives as long as the view.
  const reader = useRef<FriendsReader | null>(null);
  useEffect(
    () => () => {
      reader.current?.close();
      reader.current = null;
    },
    [],
  );
  const readFriends = (body: Blob) => (reader.current ??= friendsReader()).read(body);

  const poller = usePoller(userId, {
    intervalMs: SOCIAL_RELOAD_MS,
    immediate: true,
    poll: (signal) => Promise.all([apiClient.getFriends({ strict: true, signal, readBody: readFriends }), apiClient.getDMConversations({ strict: true, signal })]),
    take: ([friends, list]) => {
      setFriendsData((current) => mergeFriends(current, friends));
      setConversations((current) => reconcileList(current, list, byId));
      setLoadError(null);
      setLoading(false);
    },
    onFailure: (error) => {
      console.error('Failed to load social data:', error);
      setLoadError(error);
      setLoading(false);
    },
  });

  return {
    friendsData,
    conversations,
    setConversations,
    loadingFriends: loading,
    loadingConversations: loading,
    loadError,
    // Loads now and settles once the lists (or the failure) are in; it never rejects.
    reload: poller.runNow,
  };
}
