// What a voice channel row of the chat shows: who is in the room, its badge, and one's own entry.
import type { ChatChannel } from '../../frame/api/types';
import type { VoiceParticipant } from '../../frame/voice/voice_types';

export interface VoiceView {
  connectedChannelId: string | null;
  participants: VoiceParticipant[];
  hasMicrophone: boolean;
  isSpeaking: boolean;
  isMuted: boolean;
  isDeafened: boolean;
}

// The engine's live list for the room one is in; the web API's last view for the others.
export function roomParticipants(channel: ChatChannel, voice: Pick<VoiceView, 'connectedChannelId' | 'participants'>): VoiceParticipant[] {
  return voice.connectedChannelId === channel.id ? voice.participants : (channel.activeParticipants ?? []);
}

export function voiceBadge(connected: boolean, hasMicrophone: boolean, count: number): string | null {
  if (connected) return hasMicrophone ? 'Connected' : 'Listen Only';
  return count > 0 ? String(count) : null;
}

export function ownEntryLabel(hasMicrophone: boolean): string {
  return hasMicrophone ? '(you)' : '(you - Listen Only)';
}

export interface ParticipantFlags {
  isSpeaking: boolean;
  isMuted: boolean;
  isDeafened: boolean;
}

// One's own flags come from the engine, everyone else's from their record.
export function participantFlags(participant: VoiceParticipant, isOwn: boolean, voice: ParticipantFlags): ParticipantFlags {
  if (isOwn) return { isSpeaking: voice.isSpeaking, isMuted: voice.isMuted, isDeafened: voice.isDeafened };
  return { isSpeaking: participant.isSpeaking === true, isMuted: participant.isMuted === true, isDeafened: participant.isDeafened === true };
}
