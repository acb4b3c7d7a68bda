// The friends and conversation lists: loaded together when the view opens or the account
// changes, then every 15 seconds through the page's one poller, and again (awaited) after each
// friend or group action. A reload keeps the records that did not change, and leaves a list that
// did not change at all as the list the view holds, so that it draws nothing. Each list is taken
// when it came, whatever became of the other; one that failed keeps its last list, and its own
// failure is kept for its view.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { usePoller } from '../../frame/polling/usePoller';
import type { DMConversation, FriendsReply } from '../../frame/api/types';
import { reconcileList } from '../../frame/lists/list_merge';
import { EMPTY_FRIENDS, mergeFriends, SOCIAL_RELOAD_MS } from './dm_rules';
import { friendsReader, type FriendsReader } from './friends_reader';

const byId = (conversation: DMConversation) => String(conversation.id);

interface SocialLoads {
  friends: PromiseSettledResult<FriendsReply>;
  list: PromiseSettledResult<DMConversation[]>;
}

// A load of which one list or both failed, with what did come.
class PartlyLoaded extends Error {
  constructor(readonly loads: SocialLoads) {
    super('The friends or the conversations could not be loaded.');
  }
}

export function useSocialData(userId: string | null) {
  const [friendsData, setFriendsData] = useState<FriendsReply>(EMPTY_FRIENDS);
  const [conversations, setConversations] = useState<DMConversation[]>([]);
  const [loading, setLoading] = useState(userId !== null);
  // Why the latest load of each list failed, until one succeeds.
  const [friendsError, setFriendsError] = useState<unknown>(null);
  const [conversationsError, setConversationsError] = useState<unknown>(null);

  useEffect(() => {
    // Another account's lists are never shown under this one while its own load.
    setFriendsData(EMPTY_FRIENDS);
    setConversations([]);
    setFriendsError(null);
    setConversationsError(null);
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

  const take = ({ friends, list }: SocialLoads) => {
    if (friends.status === 'fulfilled') setFriendsData((current) => mergeFriends(current, friends.value));
    if (list.status === 'fulfilled') setConversations((current) => reconcileList(current, list.value, byId));
    setFriendsError(friends.status === 'rejected' ? friends.reason : null);
    setConversationsError(list.status === 'rejected' ? list.reason : null);
    setLoading(false);
  };

  const poller = usePoller(userId, {
    intervalMs: SOCIAL_RELOAD_MS,
    immediate: true,
    // A poll with a failed list fails (and backs off) once it has taken the other.
    poll: async (signal) => {
      const [friends, list] = await Promise.allSettled([apiClient.getFriends({ strict: true, signal, readBody: readFriends }), apiClient.getDMConversations({ strict: true, signal })]);
      const loads = { friends, list };
      if (friends.status === 'rejected' || list.status === 'rejected') throw new PartlyLoaded(loads);
      return loads;
    },
    take: (loads) => take(loads),
    onFailure: (error) => {
      console.error('Failed to load social data:', error);
      if (error instanceof PartlyLoaded) take(error.loads);
      else {
        setFriendsError(error);
        setConversationsError(error);
      }
      setLoading(false);
    },
  });

  return {
    friendsData,
    conversations,
    setConversations,
    loadingFriends: loading,
    loadingConversations: loading,
    friendsError,
    conversationsError,
    // Loads now and settles once the lists (or the failure) are in; it never rejects.
    reload: poller.runNow,
  };
}
