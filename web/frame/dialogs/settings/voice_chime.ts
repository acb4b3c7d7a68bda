// A short rising chime on the chosen speakers, so the user hears whether output works.

type ChimeContext = AudioContext & { setSinkId?: (sinkId: string) => Promise<void> };

const CHIME_SECONDS = 0.3;

export async function playTestChime(outputDeviceId: string): Promise<void> {
  let context: ChimeContext | null = null;
  try {
    context = new AudioContext() as ChimeContext;
    if (outputDeviceId && outputDeviceId !== 'default' && typeof context.setSinkId === 'function') {
      try {
        await context.setSinkId(outputDeviceId);
      } catch (error) {
        console.error('Could not direct the test sound to the chosen output device:', error);
      }
    }
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    const start = context.currentTime;
    oscillator.type = 'sine';
    oscillator.frequency.setValueAtTime(440, start);
    oscillator.frequency.exponentialRampToValueAtTime(880, start + 0.15);
    gain.gain.setValueAtTime(0.2, start);
    gain.gain.exponentialRampToValueAtTime(0.01, start + CHIME_SECONDS);
    oscillator.connect(gain);
    gain.connect(context.destination);
    const ending = context;
    oscillator.onended = () => {
      ending.close().catch(() => undefined);
    };
    oscillator.start(start);
    oscillator.stop(start + CHIME_SECONDS);
  } catch (error) {
    console.error('Test audio output failed:', error);
    // A context that never got to play would otherwise hold the audio device.
    context?.close().catch(() => undefined);
  }
}
