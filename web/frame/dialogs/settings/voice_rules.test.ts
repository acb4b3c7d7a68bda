import { describe, expect, it } from 'vitest';
import { deviceChoiceMessage, deviceListMessage, deviceOptions, levelBarPercent, logLineTime, microphoneTile, sliderPercent, splitDevices, type AudioDevice } from './voice_rules';

const device = (deviceId: string, label = '', kind = 'audioinput'): AudioDevice => ({ deviceId, label, kind });

describe('deviceOptions', () => {
  it.each([
    ['no devices', 'input', [], [['default', 'Default System Microphone']]],
    ['no devices', 'output', [], [['default', 'Default System Output']]],
    [
      'devices without a "default" entry gain one first',
      'input',
      [device('a1b2c3d4e5f6', 'USB Mic'), device('0123456789abcdef')],
      [
        ['default', 'Default System Microphone'],
        ['a1b2c3d4e5f6', 'USB Mic'],
        ['0123456789abcdef', 'Microphone (01234567...)'],
      ],
    ],
    [
      'an unlabelled "default" entry takes the system name and no extra entry is added',
      'output',
      [device('default', '', 'audiooutput'), device('ffeeddccbbaa', '', 'audiooutput')],
      [
        ['default', 'Default System Output'],
        ['ffeeddccbbaa', 'Speaker / Headset (ffeeddcc...)'],
      ],
    ],
    ['a labelled "default" entry keeps its label', 'input', [device('default', 'Default - Headset')], [['default', 'Default - Headset']]],
    ['a short id is shown whole', 'output', [device('ab', '', 'audiooutput')], [['default', 'Default System Output'], ['ab', 'Speaker / Headset (ab...)']]],
  ] as const)('%s (%s)', (_name, side, devices, expected) => {
    expect(deviceOptions([...devices], side).map((o) => [o.value, o.label])).toEqual(expected);
  });
});

describe('splitDevices', () => {
  it('keeps audio inputs and outputs apart and drops other kinds', () => {
    const list = [device('m1', 'Mic', 'audioinput'), device('c1', 'Cam', 'videoinput'), device('s1', 'Spk', 'audiooutput'), device('m2', '', 'audioinput')];
    expect(splitDevices(list)).toEqual({ inputs: [list[0], list[3]], outputs: [list[2]] });
  });
});

describe('voice tab texts and numbers', () => {
  it.each([
    [0, 0],
    [10, 13],
    [76, 98.8],
    [77, 100],
    [80, 100],
    [100, 100],
  ])('level %s fills %s%% of the bar', (volume, percent) => {
    expect(levelBarPercent(volume)).toBeCloseTo(percent, 6);
  });

  it.each([
    ['2026-03-04T05:06:07.089Z', '05:06:07'],
    ['2026-03-04T23:59:59Z', '23:59:59'],
    ['not a time', 'not a time'],
    ['', ''],
  ])('log time of %j reads %j', (timestamp, time) => {
    expect(logLineTime(timestamp)).toBe(time);
  });

  it.each([
    ['42', 42],
    ['42.6', 43],
    ['0', 0],
  ])('slider value %j stores %s', (value, stored) => {
    expect(sliderPercent(value)).toBe(stored);
  });

  it.each([
    [true, false, 'Capturing'],
    [true, true, 'Muted'],
    [false, true, 'Unavailable'],
    [false, false, 'Unavailable'],
  ])('microphone %s, muted %s reads %s', (hasMicrophone, isMuted, text) => {
    expect(microphoneTile(hasMicrophone, isMuted)).toBe(text);
  });

  it('log texts', () => {
    expect(deviceListMessage(2, 3)).toBe('Device list updated: 2 inputs, 3 outputs');
    expect(deviceChoiceMessage('input', 'mic-2', 'default')).toBe("User selected input device: 'mic-2' (previous was 'default')");
    expect(deviceChoiceMessage('output', 'default', 'spk-1')).toBe("User selected output device: 'default' (previous was 'spk-1')");
  });
});
