// Friends who play this title right now, refreshed every 15 seconds while the view is shown.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../api/client';
import type { CurrentUser, FriendUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { friendsPlaying } from './package_rules';

export const FRIENDS_REFRESH_MS = 15_000;

export function useFriendsPlaying(app: CatalogApp, currentUser: CurrentUser | null) {
  const [friends, setFriends] = useState<FriendUser[]>([]);
  const [loading, setLoading] = useState(false);
  const live = useRef(true);
  const userId = currentUser?.id ?? null;
  const target = { id: app.id, name: app.name };

  const load = useCallback(async () => {
    if (!userId) {
      setFriends([]);
      return;
    }
    setLoading(true);
    try {
      const reply = await apiClient.getFriends();
      if (live.current) setFriends(friendsPlaying(reply, target));
    } catch (error) {
      console.error('Failed to load friends playing:', error);
    } finally {
      if (live.current) setLoading(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [app.id, app.name, userId]);

  useEffect(() => {
    live.current = true;
    void load();
    const timer = setInterval(() => void load(), FRIENDS_REFRESH_MS);
    return () => {
      live.current = false;
      clearInterval(timer);
    };
  }, [load]);

  return { friends, loading, refresh: load };
}
