// One voice activity measurement, run by the engine every VAD_TICK_MS while its graph exists:
// the level for the meter, the speaking state, and the watch for a microphone gone silent.
import { measureLevel, speakingFor, VAD_DEBUG_EVERY_TICKS, VAD_FFT_SIZE, vadThreshold, watchSilence } from './voice_audio_rules';
import type { VoiceLog } from './voice_log';
import type { VoiceSettings } from './voice_settings';

export interface VadInputs {
  analyser(): AnalyserNode | null;
  rawStream(): MediaStream | null;
  audioContext(): AudioContext | null;
  settings(): VoiceSettings;
  flags(): { isMuted: boolean; isDeafened: boolean; isSpeaking: boolean; isPttActive: boolean };
  notifyVolume(level: number): void;
  notifySpeaking(speaking: boolean): void;
  log: VoiceLog;
}

export function createVadTick(inputs: VadInputs): () => void {
  const samples = new Uint8Array(inputs.analyser()?.fftSize ?? VAD_FFT_SIZE);
  let tick = 0;
  let silentTicks = 0;

  return () => {
    tick += 1;
    const analyser = inputs.analyser();
    const stream = inputs.rawStream();
    const flags = inputs.flags();
    if (!analyser || !stream || flags.isMuted || flags.isDeafened) {
      inputs.notifyVolume(0);
      inputs.notifySpeaking(false);
      return;
    }
    const context = inputs.audioContext();
    if (context?.state === 'suspended') context.resume().catch(() => undefined);

    analyser.getByteTimeDomainData(samples);
    const { rms, level } = measureLevel(samples);
    inputs.notifyVolume(level);
    const settings = inputs.settings();
    const threshold = vadThreshold(settings.vadSensitivity);
    const audible = level >= threshold;

    const watch = watchSilence(silentTicks, rms);
    silentTicks = watch.silentTicks;
    if (watch.event === 'dead_flat') {
      const track = stream.getAudioTracks()[0];
      inputs.log.warn('VAD', `Mic input amplitude is dead flat 0 for 5+ seconds! Local track: '${track?.label ?? ''}', muted=${track?.muted}, enabled=${track?.enabled}`);
    } else if (watch.event === 'sound_again') {
      inputs.log.info('VAD', `Mic input detected sound again! RMS=${rms.toFixed(4)}, Vol=${level}%`);
    }

    if (tick % VAD_DEBUG_EVERY_TICKS === 0) {
      inputs.log.debug(
        'VAD_TICK',
        [
          `rms=${rms.toFixed(4)}`,
          `vol=${level}%`,
          `thr=${threshold}`,
          `audible=${audible}`,
          `speaking=${flags.isSpeaking}`,
          `muted=${flags.isMuted}`,
          `deaf=${flags.isDeafened}`,
          `audioCtx=${context?.state ?? 'none'}`,
        ].join(', '),
      );
    }

    const speaking = speakingFor(settings.inputMode, audible, flags.isPttActive);
    if (speaking !== flags.isSpeaking) {
      const prefix = settings.inputMode === 'voice_activity' ? 'Speaking' : 'PTT Speaking';
      inputs.log.info('VAD', `${prefix} state changed to ${speaking} (vol=${level}%, thr=${threshold})`);
    }
    inputs.notifySpeaking(speaking);
  };
}
