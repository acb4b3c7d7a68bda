// Chat, presence, friends, direct messages and match beacons (polls, feedback and tasks are
// beside it).
import { failure, json, type ApiRequest, type Router } from './http';
import { body, requireUser, signedIn } from './routes_accounts';
import { voiceParticipantViews } from './routes_voice';
import { publicUser, type Json, type StoredUser, type WebApiState } from './state';

// A user's standing in a title, as a real service decides it: the page's own role display is
// never trusted for what may be done.
export function titleRole(user: StoredUser, appId: unknown): 'admin' | 'developer' | 'playtester' {
  if (user.globalRole === 'admin') return 'admin';
  const level = typeof appId === 'string' ? user.projectAccess[appId] : undefined;
  return level === 'developer' || level === 'admin' ? 'developer' : 'playtester';
}

// Managers create channels and run polls: global administrators and the title's developers
// and administrators.
export function managesCommunity(user: StoredUser, appId: unknown): boolean {
  return titleRole(user, appId) !== 'playtester';
}

const CHANNEL_TYPES = new Set(['text', 'voice']);

export function registerCommunityRoutes(router: Router, state: WebApiState): void {
  const withUser = requireUser(state);

  const friendView = (user: StoredUser) => {
    const presence = state.presence.get(user.id);
    return { ...publicUser(user), isOnline: presence?.online ?? false, activity: presence?.activity ?? null, lastSeenAt: presence?.at ?? null };
  };

  // Chat.
  router.on('GET', '/api/chat/channels', (request) => {
    const appId = request.query.get('appId') ?? '';
    let channels = state.channels.filter((channel) => channel.appId === appId);
    if (channels.length === 0) {
      channels = [
        { id: `chan_${appId}_general`, appId, name: 'general', topic: 'General discussion', channelType: 'text', createdAt: state.now() },
        { id: `chan_${appId}_voice`, appId, name: 'Voice', topic: 'Voice lobby', channelType: 'voice', createdAt: state.now() },
      ];
      state.channels.push(...channels);
    }
    return json({
      channels: channels.map((channel) =>
        channel.channelType === 'voice' ? { ...channel, activeParticipants: voiceParticipantViews(state, String(channel.id)) } : channel,
      ),
    });
  });

  router.on('POST', '/api/chat/channels', withUser((request, user) => {
    const { appId, name, channelType = 'text', topic } = body(request);
    if (typeof appId !== 'string' || typeof name !== 'string' || name.trim() === '') return failure(400, 'Channel name is required');
    if (typeof channelType !== 'string' || !CHANNEL_TYPES.has(channelType)) return failure(400, 'Channel type must be "text" or "voice"');
    if (!managesCommunity(user, appId)) return failure(403, 'Only the title\'s developers and admins can create channels');
    const channel = { id: state.nextId('chan'), appId, name: name.trim(), channelType, topic: typeof topic === 'string' ? topic : '', createdAt: state.now() };
    state.channels.push(channel);
    return json({ channel }, 201);
  }));

  router.on('GET', '/api/chat/messages', (request) => {
    const channelId = request.query.get('channelId');
    const after = request.query.get('after');
    const messages = state.messages.filter((m) => m.channelId === channelId && (!after || String(m.createdAt) > after));
    return json({ messages });
  });

  router.on('POST', '/api/chat/messages', withUser((request, user) => {
    const { channelId, appId, content } = body(request);
    if (typeof content !== 'string' || content.trim() === '') return failure(400, 'Message content is required');
    const message = {
      id: state.nextId('msg'),
      channelId,
      appId,
      userId: user.id,
      userName: user.displayName,
      userRole: titleRole(user, appId),
      userAvatarUrl: user.avatarUrl ?? null,
      content,
      createdAt: state.now(),
    };
    state.messages.push(message);
    return json({ message }, 201);
  }));

  router.on('DELETE', '/api/chat/messages/:id', withUser((request, user) => {
    const message = state.messages.find((m) => m.id === request.params.id);
    if (!message) return failure(404, 'Message not found');
    if (message.userId !== user.id && !managesCommunity(user, message.appId)) return failure(403, 'Only the author or a manager can delete this message');
    state.messages = state.messages.filter((m) => m !== message);
    return json({ success: true });
  }));

  router.on('GET', '/api/chat/members', (request) => {
    const appId = request.query.get('appId');
    return json({ members: state.users.map((user) => ({ ...friendView(user), role: titleRole(user, appId) })) });
  });

  // Presence.
  router.on('POST', '/api/presence/heartbeat', withUser((request, user) => {
    state.presence.set(user.id, { activity: body(request).activity ?? null, online: true, at: state.now() });
    return json({ success: true });
  }));

  router.on('POST', '/api/presence/offline', withUser((_request, user) => {
    state.presence.set(user.id, { activity: null, online: false, at: state.now() });
    return json({ success: true });
  }));

  // Friends.
  router.on('GET', '/api/friends', withUser((_request, user) => {
    const view = (friendship: Json, otherId: string) => {
      const other = state.findUser(otherId);
      return other ? { friendshipId: friendship.id, user: friendView(other) } : null;
    };
    const mine = state.friendships.filter((f) => f.requesterId === user.id || f.addresseeId === user.id);
    const other = (f: Json) => String(f.requesterId === user.id ? f.addresseeId : f.requesterId);
    const pick = (list: Json[]) => list.map((f) => view(f, other(f))).filter(Boolean);
    return json({
      friends: pick(mine.filter((f) => f.status === 'accepted')),
      incoming: pick(mine.filter((f) => f.status === 'pending' && f.addresseeId === user.id)),
      outgoing: pick(mine.filter((f) => f.status === 'pending' && f.requesterId === user.id)),
    });
  }));

  router.on('POST', '/api/friends/request', withUser((request, user) => {
    const { userId, email } = body(request);
    const target = typeof userId === 'string' ? state.findUser(userId) : typeof email === 'string' ? state.findUser(email) : null;
    if (!target) return failure(404, 'User not found');
    if (target.id === user.id) return failure(400, 'You cannot add yourself');
    const existing = state.friendships.find(
      (f) => (f.requesterId === user.id && f.addresseeId === target.id) || (f.requesterId === target.id && f.addresseeId === user.id),
    );
    if (existing?.status === 'accepted') return failure(409, 'You are already friends');
    if (existing && existing.requesterId === target.id) {
      existing.status = 'accepted';
      return json({ success: true, accepted: true, friendshipId: existing.id });
    }
    if (existing) return failure(409, 'Friend request already sent');
    const friendship = { id: state.nextId('friendship'), requesterId: user.id, addresseeId: target.id, status: 'pending' };
    state.friendships.push(friendship);
    return json({ success: true, accepted: false, friendshipId: friendship.id }, 201);
  }));

  router.on('POST', '/api/friends/respond', withUser((request, user) => {
    const { friendshipId, action } = body(request);
    const friendship = state.friendships.find((f) => f.id === friendshipId && f.addresseeId === user.id && f.status === 'pending');
    if (!friendship) return failure(404, 'Friend request not found');
    if (action === 'accept') friendship.status = 'accepted';
    else state.friendships = state.friendships.filter((f) => f !== friendship);
    return json({ success: true });
  }));

  router.on('DELETE', '/api/friends/:id', withUser((request, user) => {
    const target = request.params.id;
    state.friendships = state.friendships.filter(
      (f) => !(f.id === target || (f.requesterId === user.id && f.addresseeId === target) || (f.addresseeId === user.id && f.requesterId === target)),
    );
    return json({ success: true });
  }));

  // Direct messages.
  const conversationView = (conversation: Json, user: StoredUser) => {
    const participants = conversation.participantIds as string[];
    const recipientId = participants.find((id) => id !== user.id);
    const recipient = recipientId ? state.findUser(recipientId) : null;
    const messages = state.dmMessages.filter((m) => m.conversationId === conversation.id);
    const seen = (conversation.readCounts as Record<string, number>)[user.id] ?? 0;
    return {
      id: conversation.id,
      isGroup: conversation.isGroup,
      title: conversation.title ?? null,
      recipient: recipient ? friendView(recipient) : null,
      participants: participants.map((id) => state.findUser(id)).filter(Boolean).map((u) => friendView(u as StoredUser)),
      lastMessage: messages.at(-1) ?? null,
      unreadCount: messages.filter((m) => m.senderId !== user.id).length - seen,
      updatedAt: messages.at(-1)?.createdAt ?? conversation.createdAt,
    };
  };

  router.on('GET', '/api/dm/conversations', withUser((_request, user) =>
    json({ conversations: state.conversations.filter((c) => (c.participantIds as string[]).includes(user.id)).map((c) => conversationView(c, user)) }),
  ));

  router.on('POST', '/api/dm/conversations', withUser((request, user) => {
    const recipient = state.findUser(String(body(request).recipientId));
    if (!recipient) return failure(404, 'User not found');
    let conversation = state.conversations.find(
      (c) => !c.isGroup && (c.participantIds as string[]).includes(user.id) && (c.participantIds as string[]).includes(recipient.id),
    );
    if (!conversation) {
      conversation = { id: state.nextId('conv'), isGroup: false, participantIds: [user.id, recipient.id], readCounts: {}, createdAt: state.now() };
      state.conversations.push(conversation);
    }
    return json({ success: true, conversationId: conversation.id });
  }));

  router.on('POST', '/api/dm/groups', withUser((request, user) => {
    const { participantIds, title } = body(request);
    const ids = Array.isArray(participantIds) ? participantIds.filter((id): id is string => typeof id === 'string') : [];
    if (ids.length < 2) return failure(400, 'A group needs at least two other members');
    const conversation = { id: state.nextId('conv'), isGroup: true, title: title ?? 'Group Chat', participantIds: [user.id, ...ids], readCounts: {}, createdAt: state.now() };
    state.conversations.push(conversation);
    return json({ success: true, conversationId: conversation.id }, 201);
  }));

  const groupFor = (request: ApiRequest, user: StoredUser) =>
    state.conversations.find((c) => c.id === request.params.id && c.isGroup && (c.participantIds as string[]).includes(user.id));

  router.on('PATCH', '/api/dm/groups/:id', withUser((request, user) => {
    const group = groupFor(request, user);
    if (!group) return failure(404, 'Group not found');
    group.title = body(request).title;
    return json({ success: true });
  }));

  router.on('POST', '/api/dm/groups/:id/participants', withUser((request, user) => {
    const group = groupFor(request, user);
    if (!group) return failure(404, 'Group not found');
    const userIds = body(request).userIds;
    for (const id of Array.isArray(userIds) ? userIds : []) {
      if (typeof id === 'string' && !(group.participantIds as string[]).includes(id)) (group.participantIds as string[]).push(id);
    }
    return json({ success: true });
  }));

  router.on('DELETE', '/api/dm/groups/:id/participants/:userId', withUser((request, user) => {
    const group = groupFor(request, user);
    if (!group) return failure(404, 'Group not found');
    group.participantIds = (group.participantIds as string[]).filter((id) => id !== request.params.userId);
    return json({ success: true });
  }));

  router.on('GET', '/api/dm/messages', withUser((request, user) => {
    const conversation = state.conversations.find((c) => c.id === request.query.get('conversationId'));
    if (!conversation || !(conversation.participantIds as string[]).includes(user.id)) return failure(404, 'Conversation not found');
    const after = request.query.get('after');
    const limit = Number(request.query.get('limit') ?? 50);
    const all = state.dmMessages.filter((m) => m.conversationId === conversation.id);
    (conversation.readCounts as Record<string, number>)[user.id] = all.filter((m) => m.senderId !== user.id).length;
    return json({ messages: all.filter((m) => !after || String(m.createdAt) > after).slice(-limit) });
  }));

  router.on('POST', '/api/dm/messages', withUser((request, user) => {
    const { conversationId, content } = body(request);
    const conversation = state.conversations.find((c) => c.id === conversationId && (c.participantIds as string[]).includes(user.id));
    if (!conversation) return failure(404, 'Conversation not found');
    if (typeof content !== 'string' || content === '') return failure(400, 'Message content is required');
    const message = { id: state.nextId('dm'), conversationId, senderId: user.id, senderName: user.displayName, senderAvatarUrl: user.avatarUrl ?? null, content, createdAt: state.now() };
    state.dmMessages.push(message);
    return json({ message }, 201);
  }));

  router.on('DELETE', '/api/dm/messages/:id', withUser((request, user) => {
    state.dmMessages = state.dmMessages.filter((m) => !(m.id === request.params.id && m.senderId === user.id));
    return json({ success: true });
  }));

  // Match beacons.
  router.on('GET', '/api/matchmaking/beacons', (request) => {
    const user = signedIn(state, request);
    return json({
      beacons: state.beacons
        .filter((b) => b.status === 'active')
        .map((b) => ({ ...b, isHost: b.hostUserId === user?.id, hasClaimed: user ? (b.claimedBy as string[]).includes(user.id) : false })),
    });
  });

  router.on('POST', '/api/matchmaking/beacons', withUser((request, user) => {
    const { appId, sessionId, currentPlayers, maxPlayers, mode, region } = body(request);
    if (typeof appId !== 'string' || typeof sessionId !== 'string') return failure(400, 'appId and sessionId are required');
    const app = state.apps.find((entry) => entry.id === appId);
    const beacon = {
      id: state.nextId('beacon'),
      appId,
      appName: app?.name ?? appId,
      appIconUrl: app?.iconUrl ?? '',
      sessionId,
      hostUserId: user.id,
      hostDisplayName: user.displayName,
      bountyBucks: Number(app?.matchmakingBounty ?? 50),
      mode: mode ?? null,
      region: region ?? null,
      currentPlayers: currentPlayers ?? 1,
      maxPlayers: maxPlayers ?? null,
      status: 'active',
      claimedBy: [] as string[],
    };
    state.beacons.push(beacon);
    return json({ beacon: { ...beacon, isHost: true, hasClaimed: false } }, 201);
  }));

  router.on('POST', '/api/matchmaking/beacons/:id/cancel', withUser((request, user) => {
    const beacon = state.beacons.find((b) => b.id === request.params.id);
    if (!beacon) return failure(404, 'Beacon not found');
    if (beacon.hostUserId !== user.id) return failure(403, 'Only the host can cancel this beacon');
    beacon.status = 'cancelled';
    return json({ success: true });
  }));

  router.on('POST', '/api/matchmaking/beacons/:id/claim', withUser((request, user) => {
    const beacon = state.beacons.find((b) => b.id === request.params.id && b.status === 'active');
    if (!beacon) return failure(404, 'Beacon not found');
    if (beacon.hostUserId === user.id) return failure(400, 'You cannot claim your own beacon');
    const claimed = beacon.claimedBy as string[];
    if (claimed.includes(user.id)) return failure(409, 'Bounty already claimed');
    claimed.push(user.id);
    user.tovrenBucks += Number(beacon.bountyBucks);
    return json({ success: true, bucksAwarded: beacon.bountyBucks, appName: beacon.appName, newBalance: user.tovrenBucks });
  }));
}
