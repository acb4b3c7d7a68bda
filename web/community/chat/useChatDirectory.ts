// A title's channels and members: loaded at mount and refreshed every few seconds. The refresh
// replaces both lists whole and leaves the open channel alone; its failures stay silent.
import { useCallback, useEffect, useState } from 'react';
import { apiClient } from '../../frame';
import { CHAT_CHANNEL_POLL_MS, firstChannelId, readMembers } from './chat_rules';
import type { ChatChannel, ChatMember } from './chat_types';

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
          setMembers(readMembers(memberList));
          setChannels(channelList);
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
