// A title's channels and members: loaded at mount and refreshed every few seconds through the
// page's one poller. The refresh replaces both lists whole and leaves the open channel alone; a
// refresh that fails keeps what was shown, silently, and a list that never loaded says so. A
// refresh keeps the records that did not change, and a list that did not change at all stays
// the list the view holds, so it draws nothing. Without the web API the two built-in channels
// stand in.
import { useCallback, useEffect, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { fallbackChannels } from '../../frame/api/chat';
import { usePoller } from '../../frame/polling/usePoller';
import { reconcileList } from '../../frame/lists/list_merge';
import { useChangedState } from '../../frame/ui/useChangedState';
import type { ChatChannel, ChatMember } from '../../frame/api/types';
import { CHAT_CHANNEL_POLL_MS, firstChannelId } from './chat_rules';

const byId = (record: { id: string }) => String(record.id);

export function useChatDirectory(appId: string) {
  // Set only when they change: a refresh that brings the same lists sets no state at all, so the
  // chat is not even asked to draw again.
  const [channels, showChannels, shownChannels] = useChangedState<ChatChannel[]>([]);
  const [members, showMembers, shownMembers] = useChangedState<ChatMember[]>([]);
  const [activeChannelId, setActiveChannelId] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  // Whether each list came from the web API yet, and why the members could not be loaded.
  const [loaded, setLoaded] = useState({ channels: false, members: false });
  const [membersError, setMembersError] = useState<unknown>(null);

  useEffect(() => {
    setLoading(true);
    setLoaded({ channels: false, members: false });
    setMembersError(null);
  }, [appId]);

  const poller = usePoller(appId, {
    intervalMs: CHAT_CHANNEL_POLL_MS,
    immediate: true,
    // Both lists side by side; each is taken when it came, and a failure of either still
    // counts as a failed refresh.
    poll: (signal) =>
      Promise.allSettled([apiClient.getChatChannels(appId, { strict: true, signal }), apiClient.getChatMembers(appId, { strict: true, signal })]),
    take: ([channelReply, memberReply]) => {
      // Only what changed is set, so that a refresh that brings the same lists draws nothing.
      const first = loading;
      if (first) setLoading(false);
      if (channelReply.status === 'fulfilled') {
        const list = channelReply.value;
        showChannels(loaded.channels ? reconcileList(shownChannels.current, list, byId) : list);
        if (!loaded.channels) {
          const open = firstChannelId(list);
          if (open !== null) setActiveChannelId(open);
        }
        if (!loaded.channels) setLoaded((state) => ({ ...state, channels: true }));
      } else if (first) {
        const list = fallbackChannels(appId, new Date().toISOString());
        showChannels(list);
        setActiveChannelId(firstChannelId(list));
      }
      if (memberReply.status === 'fulfilled') {
        const list = memberReply.value;
        showMembers(loaded.members ? reconcileList(shownMembers.current, list, byId) : list);
        if (!loaded.members) setLoaded((state) => ({ ...state, members: true }));
        if (membersError !== null) setMembersError(null);
      } else if (!loaded.members) {
        setMembersError(memberReply.reason);
      }
      const failed = [channelReply, memberReply].find((reply) => reply.status === 'rejected');
      if (failed) {
        if (first) console.error('Failed to load chat channels/members:', failed.reason);
        throw failed.reason;
      }
    },
  });

  const addChannel = useCallback((channel: ChatChannel) => showChannels([...shownChannels.current, channel]), [showChannels, shownChannels]);

  return { channels, members, membersError, retryMembers: poller.runNow, activeChannelId, setActiveChannelId, loading, addChannel };
}
