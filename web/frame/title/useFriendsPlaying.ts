// Friends who play this title right now, refreshed every 15 seconds while the view is shown.
import { useCallback, useEffect, useState } from 'react';
import { apiClient } from '../api/client';
import { useReplyScope } from '../replies/useReplyScope';
import type { CurrentUser, FriendUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { friendsPlaying } from './package_rules';

export const FRIENDS_REFRESH_MS = 15_000;

export function useFriendsPlaying(app: CatalogApp, currentUser: CurrentUser | null) {
  const [friends, setFriends] = useState<FriendUser[]>([]);
  const [loading, setLoading] = useState(false);
  const userId = currentUser?.id ?? null;
  const target = { id: app.id, name: app.name };
  // The list is this title's and this account's; an earlier title's or account's load, or one
  // overtaken by a newer load, lands nowhere.
  const scope = useReplyScope(`${app.id}\n${userId ?? ''}`);

  const load = useCallback(async () => {
    const ticket = scope.begin('load');
    if (!userId) {
      setFriends([]);
      return;
    }
    setLoading(true);
    try {
      const reply = await apiClient.getFriends();
      if (ticket.current()) setFriends(friendsPlaying(reply, target));
    } catch (error) {
      console.error('Failed to load friends playing:', error);
    } finally {
      if (ticket.current()) setLoading(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [app.id, app.name, userId, scope]);

  useEffect(() => {
    void load();
    const timer = setInterval(() => void load(), FRIENDS_REFRESH_MS);
    return () => clearInterval(timer);
  }, [load]);

  return { friends, loading, refresh: load };
}
