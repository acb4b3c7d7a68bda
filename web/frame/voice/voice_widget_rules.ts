// What the connected-voice bar shows for the engine's state.
import type { VoiceConnectionState } from './voice_types';

export type VoiceBarTone = 'connecting' | 'listen_only' | 'connected';

export interface VoiceBarStatus {
  tone: VoiceBarTone;
  label: string;
}

// Every state but "connecting" reads as connected, also "error" while the failed join still
// holds its channel: the bar goes a moment later, with the leave.
export function voiceBarStatus(state: VoiceConnectionState, hasMicrophone: boolean): VoiceBarStatus {
  if (state === 'connecting') return { tone: 'connecting', label: 'Connecting...' };
  if (!hasMicrophone) return { tone: 'listen_only', label: 'Connected (Listen Only)' };
  return { tone: 'connected', label: 'Voice Connected' };
}

// The meter reaches full at a level of about 67: speech rarely measures higher.
export function levelMeterPercent(localVolume: number): number {
  return Math.min(100, localVolume * 1.5);
}

export function muteButtonTitle(hasMicrophone: boolean, isMuted: boolean): string {
  if (!hasMicrophone) return 'No microphone detected (Listen Only)';
  return isMuted ? 'Unmute Microphone' : 'Mute Microphone';
}

export function deafenButtonTitle(isDeafened: boolean): string {
  return isDeafened ? 'Undeafen Audio' : 'Deafen (Mute Incoming Audio)';
}
