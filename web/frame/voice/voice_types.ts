// The records and callbacks the voice engine shares with the components that show voice.
import type { VoiceSettings } from './voice_settings';

export type VoiceConnectionState = 'disconnected' | 'connecting' | 'connected' | 'error';

// "sfu": one connection to the forwarding unit the web API fronts; "p2p": one per other participant.
export type VoiceSessionMode = 'sfu' | 'p2p';

// The engine reads only these fields of a chat channel and of the signed-in user.
export interface VoiceChannel {
  id: string;
  name: string;
}

export interface VoiceUser {
  id: string;
  displayName: string;
}

// As the web API reports a participant; the flags are that user's last reported state.
export interface VoiceParticipant {
  userId: string;
  displayName: string;
  avatarUrl?: string | null;
  role?: string;
  isMuted?: boolean;
  isDeafened?: boolean;
  isSpeaking?: boolean;
  trackId?: string;
}

export interface VoiceListener {
  // Every use of the engine holds a copy of the settings: a change made anywhere (the settings
  // dialog, say) reaches each of them at once, push-to-talk's key listeners with it.
  onSettingsChange?: (settings: VoiceSettings) => void;
  onConnectionStateChange?: (state: VoiceConnectionState) => void;
  onParticipantsChange?: (participants: VoiceParticipant[]) => void;
  onLocalSpeakingChange?: (speaking: boolean) => void;
  onLocalVolumeChange?: (level: number) => void;
  onMicrophoneStatusChange?: (hasMicrophone: boolean) => void;
  onError?: (message: string) => void;
}
