// Minimal stand-ins for media capture and Web Audio, for the voice tests. Only what the engine
// touches is there; the analyser plays back whatever samples the test puts in `samples`.
import { vi } from 'vitest';
import type { UseVoice } from '../use_voice';
import type { VoiceLog } from '../voice_log';
import { DEFAULT_VOICE_SETTINGS } from '../voice_settings';

let nextId = 0;

export class FakeTrack extends EventTarget {
  readonly id = `track-${++nextId}`;
  readonly kind = 'audio';
  enabled = true;
  muted = false;
  readyState: 'live' | 'ended' = 'live';
  readonly stop = vi.fn(() => {
    this.readyState = 'ended';
  });
  constructor(readonly label = 'Desk Mic') {
    super();
  }
  getSettings() {
    return { deviceId: 'mic-1' };
  }
}

export class FakeStream {
  readonly id = `stream-${++nextId}`;
  constructor(readonly tracks: FakeTrack[] = [new FakeTrack()]) {}
  getTracks() {
    return this.tracks;
  }
  getAudioTracks() {
    return this.tracks;
  }
}

function node() {
  return { connect: vi.fn(), disconnect: vi.fn() };
}

export interface FakeAudio {
  contexts: FakeContext[];
  // Time-domain bytes the analyser hands out; 128 is silence.
  samples: Uint8Array;
  failAnalyser: boolean;
}

class FakeContext {
  state: AudioContextState = 'running';
  readonly sampleRate = 48000;
  readonly resume = vi.fn(async () => {
    await Promise.resolve();
    this.state = 'running';
  });
  readonly close = vi.fn(async () => {
    this.state = 'closed';
  });
  readonly setSinkId = vi.fn(async (_id: string) => undefined);
  readonly source = node();
  readonly gain = { ...node(), gain: { value: 1 } };
  readonly analyser = {
    ...node(),
    fftSize: 2048,
    smoothingTimeConstant: 0.8,
    getByteTimeDomainData: (buffer: Uint8Array) => buffer.set(this.audio.samples.subarray(0, buffer.length)),
  };
  readonly processedTrack = new FakeTrack('processed');
  readonly destination = { ...node(), stream: new FakeStream([this.processedTrack]) };
  constructor(private readonly audio: FakeAudio) {
    audio.contexts.push(this);
  }
  createMediaStreamSource() {
    return this.source;
  }
  createGain() {
    return this.gain;
  }
  createAnalyser() {
    if (this.audio.failAnalyser) throw new Error('analyser refused');
    return this.analyser;
  }
  createMediaStreamDestination() {
    return this.destination;
  }
}

// Installs an AudioContext constructor on the window; undo with vi.unstubAllGlobals().
export function stubAudioContext(): FakeAudio {
  const audio: FakeAudio = { contexts: [], samples: silence(), failAnalyser: false };
  vi.stubGlobal(
    'AudioContext',
    class extends FakeContext {
      constructor() {
        super(audio);
      }
    },
  );
  return audio;
}

export function silence(): Uint8Array {
  return new Uint8Array(512).fill(128);
}

// A square wave of the given amplitude (0..127 around 128): its rms is amplitude / 128.
export function tone(amplitude: number): Uint8Array {
  return Uint8Array.from({ length: 512 }, (_, i) => (i % 2 === 0 ? 128 + amplitude : 128 - amplitude));
}

export interface FakeMedia {
  getUserMedia: ReturnType<typeof vi.fn>;
  enumerateDevices: ReturnType<typeof vi.fn>;
}

// Installs navigator.mediaDevices; undo with removeMediaDevices().
export function stubMediaDevices(capture: () => Promise<FakeStream> = async () => new FakeStream()): FakeMedia {
  const media: FakeMedia = {
    getUserMedia: vi.fn(capture),
    enumerateDevices: vi.fn(async () => [
      { deviceId: 'mic-1', label: 'Desk Mic', groupId: 'g1', kind: 'audioinput' },
      { deviceId: 'spk-1', label: 'Desk Speaker', groupId: 'g1', kind: 'audiooutput' },
    ]),
  };
  Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: media });
  return media;
}

export function removeMediaDevices(): void {
  Reflect.deleteProperty(navigator, 'mediaDevices');
}

export function fakeAudioElement(): HTMLAudioElement & { setSinkId: ReturnType<typeof vi.fn> } {
  const element = document.createElement('audio') as HTMLAudioElement & { setSinkId: ReturnType<typeof vi.fn> };
  element.setSinkId = vi.fn(async () => undefined);
  return element;
}

// The log's lines as "LEVEL [Category] message", of one category or of all.
export function logLines(log: VoiceLog): (category?: string) => string[] {
  return (category) =>
    log
      .getLogs()
      .filter((entry) => category === undefined || entry.category === category)
      .map((entry) => `${entry.level} [${entry.category}] ${entry.message}`);
}

// What `useVoice` hands a component, idle and with every action a spy; a test patches the rest.
export function fakeUseVoice(patch: Partial<UseVoice> = {}): UseVoice {
  return {
    connectionState: 'disconnected',
    connectedChannel: null,
    participants: [],
    isMuted: false,
    isDeafened: false,
    isSpeaking: false,
    hasMicrophone: true,
    localVolume: 0,
    settings: { ...DEFAULT_VOICE_SETTINGS },
    joinChannel: vi.fn(async () => undefined),
    leaveChannel: vi.fn(async () => undefined),
    toggleMute: vi.fn(),
    toggleDeafen: vi.fn(),
    updateSettings: vi.fn(),
    setUserVolume: vi.fn(),
    setPttActive: vi.fn(),
    ...patch,
  };
}
