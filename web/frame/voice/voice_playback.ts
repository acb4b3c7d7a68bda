// Playback helpers for the audio context and the hidden players of remote voices.
import type { VoiceLog } from './voice_log';

type SinkChoosing = { setSinkId?: (sinkId: string) => Promise<void> };

// Web view errors are not always Error objects (a DOMException may not be), so the name and the
// message are read from any object that has them.
export function messageOf(error: unknown): string {
  if (typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string') return (error as { message: string }).message;
  return String(error);
}

export function errorName(error: unknown): string {
  if (typeof error === 'object' && error !== null && typeof (error as { name?: unknown }).name === 'string') return (error as { name: string }).name;
  return 'Error';
}

// Moves the context's output to a device where the web view can; a refusal keeps the old one.
export function setContextSink(context: AudioContext | null, deviceId: string, log: VoiceLog): void {
  const sinkable = context as (AudioContext & SinkChoosing) | null;
  if (typeof sinkable?.setSinkId !== 'function') return;
  sinkable.setSinkId(deviceId).catch((error: unknown) => log.warn('AudioContext', `Failed to set AudioContext output device: ${messageOf(error)}`));
}

export function setElementSink(key: string, element: HTMLAudioElement, deviceId: string, log: VoiceLog): void {
  const sinkable = element as HTMLAudioElement & SinkChoosing;
  if (typeof sinkable.setSinkId !== 'function') return;
  sinkable.setSinkId(deviceId).catch((error: unknown) => log.warn('RemoteAudio', `Failed to setSinkId on audio element for ${key}: ${messageOf(error)}`));
}

// The web view may refuse to play audio until the user has acted on the page; at each click or
// key press a suspended context is resumed and refused remote voices are started.
export function unlockAudio(context: AudioContext | null, elements: Map<string, HTMLAudioElement>, log: VoiceLog): void {
  if (context?.state === 'suspended') {
    context
      .resume()
      .then(() => log.info('AudioContext', `AudioContext resumed after user interaction: state=${context.state}`))
      .catch((error: unknown) => log.warn('AudioContext', `AudioContext resume after user interaction failed: ${messageOf(error)}`));
  }
  for (const [key, element] of elements) {
    if (!element.paused || !element.srcObject) continue;
    element
      .play()
      .then(() => log.info('AudioPlayback', `Remote audio for ${key} started after user interaction`))
      .catch((error: unknown) => log.warn('AudioPlayback', `Remote audio for ${key} still blocked: ${messageOf(error)}`));
  }
}

// A hidden player of one remote voice: off screen, invisible and out of the way of the mouse,
// but in the document, where the web view plays it.
export function createRemoteAudioElement(key: string): HTMLAudioElement {
  const element = document.createElement('audio');
  element.id = `remote-audio-${key}`;
  element.autoplay = true;
  element.setAttribute('playsinline', '');
  Object.assign(element.style, { position: 'fixed', top: '-9999px', left: '-9999px', width: '1px', height: '1px', opacity: '0', pointerEvents: 'none' });
  document.body.appendChild(element);
  return element;
}

export function removeRemoteAudioElement(element: HTMLAudioElement): void {
  element.pause();
  element.srcObject = null;
  element.remove();
}

// The web view refuses to start audio before the user has acted on the page; the global unlock
// starts such a voice at the next click or key press.
export function startRemoteAudio(key: string, element: HTMLAudioElement, log: VoiceLog): void {
  let playing: Promise<void> | undefined;
  try {
    playing = element.play();
  } catch (error) {
    log.warn('RemoteAudio', `Remote audio play rejected for ${key}: ${messageOf(error)}`);
    return;
  }
  playing?.catch((error: unknown) => log.warn('RemoteAudio', `Remote audio play rejected for ${key}: ${messageOf(error)}`));
}
