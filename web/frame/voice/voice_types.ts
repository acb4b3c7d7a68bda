// The records and callbacks the voice engine shares with the components that show voice.
import type { VoiceParticipant } from '../api/records_social';
import type { VoiceSettings } from './voice_settings';

export type VoiceConnectionState = 'disconnected' | 'connecting' | 'connected' | 'error';

// "sfu": one connection to the forwarding unit the web API fronts; "p2p": one per other participant.
type VoiceSessionMode = 'sfu' | 'p2p';

// The engine reads only these fields of a chat channel and of the signed-in user.
export interface VoiceChannel {
  id: string;
  name: string;
}

export interface VoiceUser {
  id: string;
  displayName: string;
}

// As the web API reports a participant (its decoder's record); the flags are that user's last
// reported state.
export type { VoiceParticipant };

// The room joined, as the session keeps it; the peers and the local audio read it.
export interface VoiceRoom {
  channel: VoiceChannel | null;
  user: VoiceUser | null;
  mode: VoiceSessionMode;
  sessionId: string | null;
  // The room as the web API last reported it.
  participants: VoiceParticipant[];
  // Every leave (and so every join, which begins with one) starts a new generation. A step that
  // was awaiting while a newer one began stops there, so a second click on "join" or a leave
  // cannot be undone by the late steps of the join it overtook.
  generation: number;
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
