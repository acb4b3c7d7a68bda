// Voice as the page's views use it. The engine (WebRTC, audio graph, session) is a chunk of its own,
// loaded at the page's first idle moment or at the first action that needs it, so the first screen
// does not wait for it. Until it is in, voice reads as idle and nobody is in a channel.
import { pageStorage } from '../storage/page_storage';
import type { VoiceEngine } from './voice_engine';
import { readVoiceSettings } from './voice_settings';
import type { VoiceListener } from './voice_types';

export type VoiceControl = Pick<
  VoiceEngine,
  | 'subscribe'
  | 'getConnectionState'
  | 'getCurrentChannel'
  | 'getParticipants'
  | 'getIsMuted'
  | 'getIsDeafened'
  | 'getIsSpeaking'
  | 'getHasMicrophone'
  | 'getSettings'
  | 'joinChannel'
  | 'leaveChannel'
  | 'toggleMute'
  | 'toggleDeafen'
  | 'updateSettings'
  | 'setUserVolume'
  | 'setPttActive'
>;

type LoadEngine = () => Promise<VoiceEngine>;

export function createVoiceControl(importEngine: LoadEngine): VoiceControl & { load(): Promise<VoiceEngine> } {
  let engine: VoiceEngine | null = null;
  let loading: Promise<VoiceEngine> | null = null;
  // Views that subscribed before the engine was in, and how to let each go once it is.
  const waiting = new Map<VoiceListener, { unsubscribe: (() => void) | null }>();

  const load = (): Promise<VoiceEngine> => {
    loading ??= importEngine().then(
      (loaded) => {
        engine = loaded;
        for (const [listener, entry] of waiting) entry.unsubscribe = loaded.subscribe(listener);
        return loaded;
      },
      (error: unknown) => {
        // A chunk that failed to arrive is asked for again by the next action.
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  const later = (act: (engine: VoiceEngine) => void) => {
    if (engine) act(engine);
    else void load().then(act, () => undefined);
  };

  return {
    load,
    subscribe(listener) {
      if (engine) return engine.subscribe(listener);
      const entry = { unsubscribe: null as (() => void) | null };
      waiting.set(listener, entry);
      return () => {
        waiting.delete(listener);
        entry.unsubscribe?.();
      };
    },
    getConnectionState: () => engine?.getConnectionState() ?? 'disconnected',
    getCurrentChannel: () => engine?.getCurrentChannel() ?? null,
    getParticipants: () => engine?.getParticipants() ?? [],
    getIsMuted: () => engine?.getIsMuted() ?? false,
    getIsDeafened: () => engine?.getIsDeafened() ?? false,
    getIsSpeaking: () => engine?.getIsSpeaking() ?? false,
    getHasMicrophone: () => engine?.getHasMicrophone() ?? true,
    getSettings: () => engine?.getSettings() ?? readVoiceSettings(pageStorage),
    joinChannel: async (channel, user) => (await load()).joinChannel(channel, user),
    // Nothing to leave if voice never started; a load under way is waited for, as a join may be
    // waiting on it.
    leaveChannel: async () => {
      const current = engine ?? (loading ? await loading.catch(() => null) : null);
      await current?.leaveChannel();
    },
    toggleMute: () => later((loaded) => loaded.toggleMute()),
    toggleDeafen: () => later((loaded) => loaded.toggleDeafen()),
    updateSettings: (changes) => later((loaded) => loaded.updateSettings(changes)),
    setUserVolume: (userId, factor) => later((loaded) => loaded.setUserVolume(userId, factor)),
    // Releasing the key needs no engine: without one nothing transmits.
    setPttActive: (active) => (active ? later((loaded) => loaded.setPttActive(true)) : engine?.setPttActive(false)),
  };
}

export const voiceControl = createVoiceControl(() => import('./voice_engine').then((module) => module.voiceEngine));
