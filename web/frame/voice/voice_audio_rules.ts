// The rules of local voice audio: capture constraints, when the microphone transmits, how loud
// remote voices play, and the voice activity measure behind the speaking indicator.
import type { VoiceSettings } from './voice_settings';

export const VAD_TICK_MS = 80;
export const VAD_FFT_SIZE = 512;
export const VAD_SMOOTHING = 0.2;
// 65 ticks of 80 ms: 5.2 s of a microphone that delivers nothing at all.
const VAD_DEAD_FLAT_TICKS = 65;
const VAD_DEAD_FLAT_RMS = 0.0005;
export const VAD_DEBUG_EVERY_TICKS = 32;

export function captureConstraints(settings: VoiceSettings): MediaStreamConstraints {
  const audio: MediaTrackConstraints = {
    echoCancellation: settings.echoCancellation,
    noiseSuppression: settings.noiseSuppression,
    autoGainControl: settings.autoGainControl,
  };
  // Ideal rather than exact: when the chosen device is gone the web view takes another one.
  if (settings.inputDeviceId && settings.inputDeviceId !== 'default') audio.deviceId = { ideal: settings.inputDeviceId };
  return { audio, video: false };
}

export function shouldTransmit(flags: { isMuted: boolean; isDeafened: boolean; isPttActive: boolean }, inputMode: string): boolean {
  return !flags.isMuted && !flags.isDeafened && (inputMode === 'voice_activity' || flags.isPttActive);
}

// A remote voice's volume: its own factor times the master volume, kept within what an audio
// element accepts.
export function remoteVolume(factor: number, outputVolume: number): number {
  const volume = (factor * outputVolume) / 100;
  // An element refuses NaN outright; a value that is no number plays at full volume.
  if (Number.isNaN(volume)) return 1;
  return Math.min(1, Math.max(0, volume));
}

export function vadThreshold(sensitivity: number): number {
  return Math.max(3, Math.round((100 - sensitivity) * 0.25));
}

// Root mean square of the analyser's time-domain bytes (128 is silence) and the 0..100 level.
export function measureLevel(samples: Uint8Array): { rms: number; level: number } {
  let sum = 0;
  for (const byte of samples) {
    const value = (byte - 128) / 128;
    sum += value * value;
  }
  const rms = samples.length === 0 ? 0 : Math.sqrt(sum / samples.length);
  return { rms, level: Math.min(100, Math.round(rms * 280)) };
}

export type SilenceEvent = 'dead_flat' | 'sound_again' | null;

// The watch for a microphone that delivers pure zeros: one warning when the silence reaches
// 5.2 s, one note when sound comes back after that.
export function watchSilence(silentTicks: number, rms: number): { silentTicks: number; event: SilenceEvent } {
  if (rms < VAD_DEAD_FLAT_RMS) {
    const next = silentTicks + 1;
    return { silentTicks: next, event: next === VAD_DEAD_FLAT_TICKS ? 'dead_flat' : null };
  }
  return { silentTicks: 0, event: silentTicks >= VAD_DEAD_FLAT_TICKS ? 'sound_again' : null };
}

// No hold time: the state follows each measurement.
export function speakingFor(inputMode: string, audible: boolean, isPttActive: boolean): boolean {
  return inputMode === 'voice_activity' ? audible : audible && isPttActive;
}
