// A title's channels and members: loaded at mount and refreshed every few seconds. The refresh
// replaces both lists whole and leaves the open channel alone; its failures stay silent. A
// refresh keeps the records that did not change, and a list that did not change at all stays
// the list the view holds, so it draws nothing.
import { useCallback, useEffect, useState } from 'react';
import { apiClient } from '../../frame';
import { reconcileList } from '../../frame/lists/list_merge';
import { CHAT_CHANNEL_POLL_MS, firstChannelId, readMembers } from './chat_rules';
import type { ChatChannel, ChatMember } from './chat_types';

const byId = (record: { id: string }) => String(record.id);

export function useChatDirectory(appId: string) {
  const [channels, setChannels] = useState<ChatChannel[]>([]);
  const [members, setMembers] = useState<ChatMember[]>([]);
  const [activeChannelId, setActiveChannelId] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    setLoading(true);
    Promise.all([apiClient.getChatChannels(appId), apiClient.getChatMembers(appId)])
      .then(([channelList, memberList]) => {
        if (!live) return;
        setChannels(channelList);
        setMembers(readMembers(memberList));
        const first = firstChannelId(channelList);
        if (first !== null) setActiveChannelId(first);
      })
      .catch((error: unknown) => console.error('Failed to load chat channels/members:', error))
      .finally(() => {
        if (live) setLoading(false);
      });

    const timer = setInterval(() => {
      Promise.all([apiClient.getChatMembers(appId), apiClient.getChatChannels(appId)])
        .then(([memberList, channelList]) => {
          if (!live) return;
          setMembers((list) => reconcileList(list, readMembers(memberList), byId));
          setChannels((list) => reconcileList(list, channelList, byId));
        })
        .catch(() => undefined);
    }, CHAT_CHANNEL_POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [appId]);

  const addChannel = useCallback((channel: ChatChannel) => setChannels((list) => [...list, channel]), []);

  return { channels, members, activeChannelId, setActiveChannelId, loading, addChannel };
}
