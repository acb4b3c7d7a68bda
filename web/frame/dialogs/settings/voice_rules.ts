// The voice tab's rules: device choices, the level bar and how log lines read.

export interface AudioDevice {
  deviceId: string;
  label: string;
  kind: string;
}

export interface DeviceOption {
  value: string;
  label: string;
}

export type DeviceSide = 'input' | 'output';

const NAMES: Record<DeviceSide, { system: string; unnamed: string; log: string }> = {
  input: { system: 'Default System Microphone', unnamed: 'Microphone', log: 'input' },
  output: { system: 'Default System Output', unnamed: 'Speaker / Headset', log: 'output' },
};

// The system device comes first even when the web view does not list it, so "default" can
// always be chosen again.
export function deviceOptions(devices: AudioDevice[], side: DeviceSide): DeviceOption[] {
  const names = NAMES[side];
  const options: DeviceOption[] = devices.some((d) => d.deviceId === 'default') ? [] : [{ value: 'default', label: names.system }];
  for (const device of devices) {
    const label = device.label || (device.deviceId === 'default' ? names.system : `${names.unnamed} (${device.deviceId.slice(0, 8)}...)`);
    options.push({ value: device.deviceId, label });
  }
  return options;
}

export function splitDevices(devices: AudioDevice[]): { inputs: AudioDevice[]; outputs: AudioDevice[] } {
  const pick = (kind: string) => devices.filter((d) => d.kind === kind).map(({ deviceId, label, kind }) => ({ deviceId, label, kind }));
  return { inputs: pick('audioinput'), outputs: pick('audiooutput') };
}

export function deviceListMessage(inputs: number, outputs: number): string {
  return `Device list updated: ${inputs} inputs, ${outputs} outputs`;
}

export function deviceChoiceMessage(side: DeviceSide, next: string, previous: string): string {
  return `User selected ${NAMES[side].log} device: '${next}' (previous was '${previous}')`;
}

// Speech rarely reaches the top of the meter, so the bar is stretched a little.
export function levelBarPercent(volume: number): number {
  return Math.min(100, volume * 1.3);
}

// The clock part of an ISO time ("HH:MM:SS"); a text without a "T" is shown whole.
export function logLineTime(timestamp: string): string {
  const at = timestamp.indexOf('T');
  return at < 0 ? timestamp : timestamp.slice(at + 1, at + 9);
}

export function sliderPercent(value: string): number {
  return Math.round(Number(value));
}

export function microphoneTile(hasMicrophone: boolean, isMuted: boolean): string {
  if (!hasMicrophone) return 'Unavailable';
  return isMuted ? 'Muted' : 'Capturing';
}
