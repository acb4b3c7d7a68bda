import { describe, expect, it } from 'vitest';
import { captureConstraints, measureLevel, remoteVolume, shouldTransmit, speakingFor, vadThreshold, watchSilence, type SilenceEvent } from './voice_audio_rules';
import { DEFAULT_VOICE_SETTINGS } from './voice_settings';
import { silence, tone } from './testing/voice_test_fakes';

describe('voice audio rules', () => {
  it.each([
    [0, 25],
    [2, 25],
    [3, 24],
    [40, 15],
    [50, 13],
    [80, 5],
    [85, 4],
    [86, 4],
    [87, 3],
    [100, 3],
  ])('sensitivity %i gives the threshold %i', (sensitivity, threshold) => {
    expect(vadThreshold(sensitivity)).toBe(threshold);
  });

  it.each([
    ['silence', silence(), 0, 0],
    ['a soft tone', tone(4), 0.03125, 9],
    ['a loud tone', tone(64), 0.5, 100],
    ['no samples', new Uint8Array(0), 0, 0],
  ])('%s measures rms %d and level %i', (_name, samples, rms, level) => {
    const measured = measureLevel(samples);
    expect(measured.rms).toBeCloseTo(rms, 6);
    expect(measured.level).toBe(level);
  });

  it('warns once after 65 silent ticks and notes the sound that follows; shorter silences say nothing', () => {
    const run = (rmsValues: number[]) => {
      let silentTicks = 0;
      const events: [number, SilenceEvent][] = [];
      rmsValues.forEach((rms, index) => {
        const step = watchSilence(silentTicks, rms);
        silentTicks = step.silentTicks;
        if (step.event) events.push([index + 1, step.event]);
      });
      return events;
    };
    const quiet = (n: number) => Array<number>(n).fill(0.0001);
    expect(run([...quiet(70), 0.1, 0.1])).toEqual([
      [65, 'dead_flat'],
      [71, 'sound_again'],
    ]);
    expect(run([...quiet(64), 0.1, ...quiet(64), 0.1])).toEqual([]);
  });

  it.each([
    ['voice_activity', true, false, true],
    ['voice_activity', false, true, false],
    ['push_to_talk', true, false, false],
    ['push_to_talk', true, true, true],
    ['push_to_talk', false, true, false],
  ])('in %s, audible %s with the key held %s is speaking: %s', (mode, audible, held, speaking) => {
    expect(speakingFor(mode, audible, held)).toBe(speaking);
  });

  it.each([
    [{ isMuted: false, isDeafened: false, isPttActive: false }, 'voice_activity', true],
    [{ isMuted: true, isDeafened: false, isPttActive: false }, 'voice_activity', false],
    [{ isMuted: false, isDeafened: true, isPttActive: false }, 'voice_activity', false],
    [{ isMuted: false, isDeafened: false, isPttActive: false }, 'push_to_talk', false],
    [{ isMuted: false, isDeafened: false, isPttActive: true }, 'push_to_talk', true],
    [{ isMuted: true, isDeafened: false, isPttActive: true }, 'push_to_talk', false],
  ])('%j in %s transmits: %s', (flags, mode, transmit) => {
    expect(shouldTransmit(flags, mode)).toBe(transmit);
  });

  it.each([
    [1, 100, 1],
    [0.5, 60, 0.3],
    [3, 50, 1],
    [-1, 100, 0],
    [Number.NaN, 100, 1],
  ])('factor %d at master volume %i plays at %d', (factor, output, volume) => {
    expect(remoteVolume(factor, output)).toBeCloseTo(volume, 6);
  });

  it.each([
    ['default', undefined],
    ['', undefined],
    ['mic-2', { ideal: 'mic-2' }],
  ])('input device %j asks for device %j, with the filters from the settings and no video', (inputDeviceId, deviceId) => {
    const settings = { ...DEFAULT_VOICE_SETTINGS, inputDeviceId, noiseSuppression: false };
    expect(captureConstraints(settings)).toEqual({
      audio: { echoCancellation: true, noiseSuppression: false, autoGainControl: true, ...(deviceId ? { deviceId } : {}) },
      video: false,
    });
  });
});
