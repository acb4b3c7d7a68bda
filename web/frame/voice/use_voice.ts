// The voice engine for components: each use keeps its own copy of the engine's state, follows
// the engine's notifications (its settings among them, whichever view changed them), and holds
// the push-to-talk key listeners while push-to-talk is on.
import { useEffect, useMemo, useState } from 'react';
import { voiceControl, type VoiceControl } from './voice_control';
import type { VoiceSettings } from './voice_settings';
import type { VoiceChannel, VoiceConnectionState, VoiceParticipant, VoiceUser } from './voice_types';
import { isTypingTarget, matchesPttKey } from './voice_ptt_rules';

export interface UseVoiceState {
  connectionState: VoiceConnectionState;
  connectedChannel: VoiceChannel | null;
  participants: VoiceParticipant[];
  isMuted: boolean;
  isDeafened: boolean;
  isSpeaking: boolean;
  hasMicrophone: boolean;
  localVolume: number;
  settings: VoiceSettings;
}

interface UseVoiceActions {
  joinChannel: (channel: VoiceChannel, user: VoiceUser) => Promise<void>;
  leaveChannel: () => Promise<void>;
  toggleMute: () => void;
  toggleDeafen: () => void;
  updateSettings: (changes: Partial<VoiceSettings>) => void;
  setUserVolume: (userId: string, factor: number) => void;
  setPttActive: (active: boolean) => void;
}

export type UseVoice = UseVoiceState & UseVoiceActions;

export function useVoiceOf(engine: VoiceControl): UseVoice {
  const [connectionState, setConnectionState] = useState(() => engine.getConnectionState());
  const [connectedChannel, setConnectedChannel] = useState(() => engine.getCurrentChannel());
  const [participants, setParticipants] = useState(() => engine.getParticipants());
  const [isMuted, setIsMuted] = useState(() => engine.getIsMuted());
  const [isDeafened, setIsDeafened] = useState(() => engine.getIsDeafened());
  const [isSpeaking, setIsSpeaking] = useState(() => engine.getIsSpeaking());
  const [hasMicrophone, setHasMicrophone] = useState(() => engine.getHasMicrophone());
  const [localVolume, setLocalVolume] = useState(0);
  const [settings, setSettings] = useState(() => engine.getSettings());

  useEffect(
    () =>
      engine.subscribe({
        onConnectionStateChange: (state) => {
          setConnectionState(state);
          setConnectedChannel(engine.getCurrentChannel());
          setIsMuted(engine.getIsMuted());
          setIsDeafened(engine.getIsDeafened());
          setHasMicrophone(engine.getHasMicrophone());
        },
        onParticipantsChange: setParticipants,
        onSettingsChange: setSettings,
        onLocalSpeakingChange: setIsSpeaking,
        onLocalVolumeChange: setLocalVolume,
        onMicrophoneStatusChange: (available) => {
          setHasMicrophone(available);
          // A microphone start also ends deafen, so both flags are read back.
          setIsMuted(engine.getIsMuted());
          setIsDeafened(engine.getIsDeafened());
        },
      }),
    [engine],
  );

  const actions = useMemo<UseVoiceActions>(
    () => ({
      async joinChannel(channel, user) {
        await engine.joinChannel(channel, user);
        setConnectedChannel(engine.getCurrentChannel());
        setIsMuted(engine.getIsMuted());
        setIsDeafened(engine.getIsDeafened());
      },
      async leaveChannel() {
        await engine.leaveChannel();
        setConnectedChannel(null);
      },
      toggleMute() {
        engine.toggleMute();
        setIsMuted(engine.getIsMuted());
      },
      toggleDeafen() {
        engine.toggleDeafen();
        setIsDeafened(engine.getIsDeafened());
        setIsMuted(engine.getIsMuted());
      },
      // The engine tells every use, this one included.
      updateSettings: (changes) => engine.updateSettings(changes),
      setUserVolume: (userId, factor) => engine.setUserVolume(userId, factor),
      setPttActive: (active) => engine.setPttActive(active),
    }),
    [engine],
  );

  const { inputMode, pttKey } = settings;
  useEffect(() => {
    if (inputMode !== 'push_to_talk') return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isTypingTarget(event.target) && matchesPttKey(event, pttKey)) engine.setPttActive(true);
    };
    // Released anywhere, also inside a text field, so transmitting never sticks.
    const onKeyUp = (event: KeyboardEvent) => {
      if (matchesPttKey(event, pttKey)) engine.setPttActive(false);
    };
    // A key released in another window sends no key-up here.
    const onBlur = () => engine.setPttActive(false);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keyup', onKeyUp);
      window.removeEventListener('blur', onBlur);
      engine.setPttActive(false);
    };
  }, [engine, inputMode, pttKey]);

  return {
    connectionState,
    connectedChannel,
    participants,
    isMuted,
    isDeafened,
    isSpeaking,
    hasMicrophone,
    localVolume,
    settings,
    ...actions,
  };
}

export function useVoice(): UseVoice {
  return useVoiceOf(voiceControl);
}
