// The microphone's Web Audio graph: raw capture -> gain (the microphone volume) -> analyser for
// the level meter. The gain also feeds a stream destination, whose stream is what peers receive.
import { VAD_FFT_SIZE, VAD_SMOOTHING } from './voice_audio_rules';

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
