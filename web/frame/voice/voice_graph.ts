// The microphone's Web Audio graph: raw capture -> gain (the microphone volume) -> analyser for
// the level meter. The gain also feeds a stream destination, whose stream is what peers receive.
// Beside it, the small capture helpers the local audio uses.
import { VAD_FFT_SIZE, VAD_SMOOTHING } from './voice_audio_rules';
import type { VoiceLog } from './voice_log';
import { messageOf } from './voice_playback';

export interface CaptureGraph {
  source: MediaStreamAudioSourceNode;
  gain: GainNode;
  analyser: AnalyserNode;
  processedStream: MediaStream;
}

export function connectCaptureGraph(context: AudioContext, stream: MediaStream, inputVolume: number | undefined): CaptureGraph {
  const source = context.createMediaStreamSource(stream);
  const gain = context.createGain();
  gain.gain.value = (inputVolume ?? 100) / 100;
  const analyser = context.createAnalyser();
  analyser.fftSize = VAD_FFT_SIZE;
  analyser.smoothingTimeConstant = VAD_SMOOTHING;
  const destination = context.createMediaStreamDestination();
  source.connect(gain);
  gain.connect(analyser);
  gain.connect(destination);
  return { source, gain, analyser, processedStream: destination.stream };
}

type AudioContextConstructor = new () => AudioContext;

export function audioContextConstructor(): AudioContextConstructor | undefined {
  if (typeof window === 'undefined') return undefined;
  const win = window as unknown as { AudioContext?: AudioContextConstructor; webkitAudioContext?: AudioContextConstructor };
  return win.AudioContext ?? win.webkitAudioContext;
}

export function stopTracks(stream: MediaStream | null): void {
  stream?.getTracks().forEach((track) => track.stop());
}

export function audioTracks(stream: MediaStream | null): MediaStreamTrack[] {
  return stream ? stream.getAudioTracks() : [];
}

export function watchLocalTrack(track: MediaStreamTrack, log: VoiceLog): void {
  const label = track.label;
  log.info('LocalAudio', `Microphone acquired: '${label}' (id ${track.id})`, typeof track.getSettings === 'function' ? track.getSettings() : undefined);
  track.addEventListener('mute', () => log.warn('LocalAudio', `Local audio track '${label}' MUTED by OS/driver!`));
  track.addEventListener('unmute', () => log.info('LocalAudio', `Local audio track '${label}' UNMUTED by OS/driver`));
  track.addEventListener('ended', () => log.warn('LocalAudio', `Local audio track '${label}' ENDED`));
}

// The inputs on offer go to the log, for reports of the wrong microphone.
export async function logInputDevices(media: MediaDevices, log: VoiceLog): Promise<void> {
  if (typeof media.enumerateDevices !== 'function') return;
  try {
    const inputs = (await media.enumerateDevices())
      .filter((device) => device.kind === 'audioinput')
      .map(({ deviceId, label, groupId }) => ({ deviceId, label, groupId }));
    log.info('Devices', `Available audio input devices: ${inputs.length}`, inputs);
  } catch (error) {
    log.warn('Devices', `Failed to enumerate devices: ${messageOf(error)}`);
  }
}
