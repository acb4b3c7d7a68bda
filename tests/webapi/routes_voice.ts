// Voice: sessions, the room's participants with the flags of their last heartbeat, and the
// signals of the peer mesh, each handed to exactly one poll of its recipient.
import { json, type Router } from './http';
import { body, requireUser } from './routes_accounts';
import type { Json, WebApiState } from './state';

// Nothing answers there: the page's connections gather their candidates without ever looking
// up or reaching a public STUN host.
export const STANDIN_ICE_SERVERS = [{ urls: 'stun:127.0.0.1:3478' }];

interface VoiceFlags {
  isMuted: boolean;
  isDeafened: boolean;
  isSpeaking: boolean;
}

const flagsOf = new WeakMap<WebApiState, Map<string, VoiceFlags>>();

function flagsFor(state: WebApiState): Map<string, VoiceFlags> {
  let flags = flagsOf.get(state);
  if (!flags) {
    flags = new Map();
    flagsOf.set(state, flags);
  }
  return flags;
}

// A channel's room as the page reads it: who is in, with what they last reported.
export function voiceParticipantViews(state: WebApiState, channelId: string): Json[] {
  const flags = flagsFor(state);
  return [...(state.voiceParticipants.get(channelId) ?? [])].map((userId) => {
    const user = state.findUser(userId);
    return {
      userId,
      displayName: user?.displayName ?? userId,
      avatarUrl: user?.avatarUrl ?? null,
      role: user?.globalRole ?? 'user',
      ...(flags.get(userId) ?? { isMuted: false, isDeafened: false, isSpeaking: false }),
    };
  });
}

export function registerVoiceRoutes(router: Router, state: WebApiState): void {
  const withUser = requireUser(state);

  router.on('POST', '/api/voice/session', withUser(() => json({ mode: 'p2p', sessionId: state.nextId('voice'), iceServers: STANDIN_ICE_SERVERS })));

  router.on('POST', '/api/voice/join', withUser((request, user) => {
    const channelId = String(body(request).channelId);
    const room = state.voiceParticipants.get(channelId) ?? new Set<string>();
    room.add(user.id);
    state.voiceParticipants.set(channelId, room);
    flagsFor(state).delete(user.id);
    return json({ success: true, participants: voiceParticipantViews(state, channelId) });
  }));

  // Without a channel id the user leaves every room.
  router.on('POST', '/api/voice/leave', withUser((request, user) => {
    const channelId = body(request).channelId;
    for (const [id, room] of state.voiceParticipants) if (channelId === undefined || id === channelId) room.delete(user.id);
    state.voiceSignals = state.voiceSignals.filter((s) => s.fromUserId !== user.id && s.toUserId !== user.id);
    return json({ success: true });
  }));

  router.on('POST', '/api/voice/heartbeat', withUser((request, user) => {
    const { channelId, isMuted, isDeafened, isSpeaking } = body(request);
    const id = String(channelId);
    if (state.voiceParticipants.get(id)?.has(user.id)) {
      flagsFor(state).set(user.id, { isMuted: isMuted === true, isDeafened: isDeafened === true, isSpeaking: isSpeaking === true });
    }
    return json({ participants: voiceParticipantViews(state, id) });
  }));

  // The stand-in has no forwarding unit; a test scripts this route to play one.
  router.on('POST', '/api/voice/tracks/new', withUser(() => json({ error: 'No forwarding unit in the stand-in' }, 501)));

  router.on('POST', '/api/voice/signal', withUser((request, user) => {
    const { channelId, signalType, payload, toUserId } = body(request);
    state.voiceSignals.push({ channelId, signalType, payload, toUserId, fromUserId: user.id });
    return json({ success: true });
  }));

  router.on('GET', '/api/voice/signals', withUser((request, user) => {
    const channelId = request.query.get('channelId');
    const mine = state.voiceSignals.filter((s) => s.channelId === channelId && (s.toUserId === user.id || s.toUserId == null) && s.fromUserId !== user.id);
    state.voiceSignals = state.voiceSignals.filter((s) => !mine.includes(s));
    return json({ signals: mine });
  }));
}
