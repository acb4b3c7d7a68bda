// The voice state for components: every user of the hook re-renders when the engine reports a
// change, so a setting changed in one place shows everywhere at once.
import { useSyncExternalStore } from 'react';
import { voiceEngine, type VoiceEngine, type VoiceSettings, type VoiceState } from './voice_engine';

export interface UseVoice extends VoiceState {
  updateSettings: (patch: Partial<VoiceSettings>) => void;
}

export function useVoiceOf(engine: VoiceEngine): UseVoice {
  const state = useSyncExternalStore(engine.subscribe, engine.getState);
  return { ...state, updateSettings: engine.updateSettings };
}

export function useVoice(): UseVoice {
  return useVoiceOf(voiceEngine);
}
