// The friends and conversation lists: loaded together when the view opens or the account
// changes, then every 15 seconds, and again (awaited) after each friend or group action. A
// reload keeps the records that did not change, and leaves a list that did not change at all as
// the list the view holds, so that it draws nothing.
import { useCallback, useEffect, useState } from 'react';
import { apiClient, type DMConversation, type FriendsReply } from '../../frame';
import { reconcileList } from '../../frame/lists/list_merge';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { EMPTY_FRIENDS, friendsOf, mergeFriends, SOCIAL_RELOAD_MS } from './dm_rules';

const byId = (conversation: DMConversation) => String(conversation.id);

export function useSocialData(userId: string | null) {
  const [friendsData, setFriendsData] = useState<FriendsReply>(EMPTY_FRIENDS);
  const [conversations, setConversations] = useState<DMConversation[]>([]);
  const [loadingFriends, setLoadingFriends] = useState(true);
  const [loadingConversations, setLoadingConversations] = useState(true);
  // The lists are the account's: a load begun for another account, or overtaken by a newer
  // one, lands nowhere.
  const scope = useReplyScope(userId);

  const reload = useCallback(async () => {
    const ticket = scope.begin('load');
    try {
      if (scope.key) {
        const [friends, list] = await Promise.all([apiClient.getFriends(), apiClient.getDMConversations()]);
        if (!ticket.current()) return;
        setFriendsData((current) => mergeFriends(current, friendsOf(friends)));
        setConversations((current) => reconcileList(current, Array.isArray(list) ? list : [], byId));
      }
    } catch (error) {
      console.error('Failed to load social data:', error);
    } finally {
      if (ticket.current()) {
        setLoadingFriends(false);
        setLoadingConversations(false);
      }
    }
  }, [scope]);

  useEffect(() => {
    // Another account's lists are never shown under this one while its own load.
    setFriendsData(EMPTY_FRIENDS);
    setConversations([]);
    void reload();
    const timer = setInterval(() => void reload(), SOCIAL_RELOAD_MS);
    return () => clearInterval(timer);
  }, [userId, reload]);

  return { friendsData, conversations, setConversations, loadingFriends, loadingConversations, reload };
}
