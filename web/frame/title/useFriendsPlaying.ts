// Friends who play this title right now, refreshed every 15 seconds while the view is shown. A
// refresh that fails keeps the friends shown; a list that could not be loaded at all says so.
import { useCallback, useState } from 'react';
import { apiClient } from '../api/client';
import { withCause } from '../api/failures';
import type { CurrentUser, FriendUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { usePoller } from '../polling/usePoller';
import { friendsPlaying } from './package_rules';

const FRIENDS_REFRESH_MS = 15_000;

export function useFriendsPlaying(app: CatalogApp, currentUser: CurrentUser | null) {
  const [friends, setFriends] = useState<FriendUser[]>([]);
  const [loading, setLoading] = useState(false);
  // Why the list could not be loaded, while it never was.
  const [failure, setFailure] = useState<string | null>(null);
  const userId = currentUser?.id ?? null;
  const target = { id: app.id, name: app.name };
  // The list is this title's and this account's: another title or account polls afresh, and
  // what the previous one still brings lands nowhere.
  const key = userId && `${app.id}\n${userId}`;
  const [loadedFor, setLoadedFor] = useState<string | null>(null);
  if ((key || null) !== loadedFor) {
    setLoadedFor(key || null);
    setFriends([]);
    setFailure(null);
  }

  const poller = usePoller(key, {
    intervalMs: FRIENDS_REFRESH_MS,
    immediate: true,
    poll: (signal) => {
      setLoading(true);
      return apiClient.getFriends({ strict: true, signal }).finally(() => {
        if (!signal.aborted) setLoading(false);
      });
    },
    take: (reply) => {
      setFriends(friendsPlaying(reply, target));
      setFailure(null);
    },
    onFailure: (error) => {
      console.error('Failed to load friends playing:', error);
      setFailure(withCause('Friends could not be loaded', error));
    },
  });

  const refresh = useCallback(() => poller.runNow(), [poller]);
  return { friends, loading, failure, refresh };
}
