import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { VoiceEngine } from './voice_engine';
import { VoiceLog } from './voice_log';
import { DEFAULT_VOICE_SETTINGS, VOICE_SETTINGS_KEY } from './voice_settings';
import { fakeAudioElement, FakeStream, logLines, removeMediaDevices, silence, stubAudioContext, stubMediaDevices, tone } from './testing/voice_test_fakes';

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  for (const method of ['log', 'debug', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeMediaDevices();
});

function makeEngine() {
  const log = new VoiceLog();
  const engine = new VoiceEngine(log);
  const events: string[] = [];
  engine.subscribe({
    onConnectionStateChange: (state) => events.push(`state ${state}`),
    onParticipantsChange: (list) => events.push(`participants ${list.length}`),
    onLocalSpeakingChange: (speaking) => events.push(`speaking ${speaking}`),
    onLocalVolumeChange: (level) => events.push(`volume ${level}`),
    // The flags as a listener reads them back at the moment it hears of the microphone.
    onMicrophoneStatusChange: (available) => events.push(`mic ${available} muted=${engine.getIsMuted()} deafened=${engine.getIsDeafened()}`),
    onError: (message) => events.push(`error ${message}`),
  });
  events.length = 0;
  const lines = logLines(log);
  return { engine, log, events, lines };
}

// An engine with a working microphone and Web Audio, started.
async function startedEngine() {
  const audio = stubAudioContext();
  const stream = new FakeStream();
  const media = stubMediaDevices(async () => stream);
  const made = makeEngine();
  await made.engine.initLocalAudio();
  made.events.length = 0;
  return { ...made, audio, context: audio.contexts[0], stream, raw: stream.tracks[0], processed: audio.contexts[0].processedTrack, media };
}

const tick = (count = 1) => vi.advanceTimersByTime(80 * count);

describe('voice engine before any join', () => {
  it('reads the stored settings, opens no microphone, and keeps a device chosen while listen-only for the next join', () => {
    localStorage.setItem(VOICE_SETTINGS_KEY, JSON.stringify({ outputVolume: 60, legacyBoost: 3 }));
    const media = stubMediaDevices();
    const { engine, events } = makeEngine();
    expect(engine.getSettings()).toEqual({ ...DEFAULT_VOICE_SETTINGS, outputVolume: 60, legacyBoost: 3 });
    expect([engine.getIsMuted(), engine.getIsDeafened(), engine.getIsSpeaking(), engine.getHasMicrophone()]).toEqual([false, false, false, true]);
    expect(engine.getConnectionState()).toBe('disconnected');
    engine.updateSettings({ inputDeviceId: 'mic-2' });
    expect(JSON.parse(localStorage.getItem(VOICE_SETTINGS_KEY) ?? '')).toEqual({ ...DEFAULT_VOICE_SETTINGS, outputVolume: 60, legacyBoost: 3, inputDeviceId: 'mic-2' });
    expect(media.getUserMedia).not.toHaveBeenCalled();
    expect(engine.getOutboundAudioStream()).toBeNull();
    expect(events).toEqual([]);
  });

  it('a new subscriber hears the current state, the microphone and the speaking flag at once', () => {
    const { engine } = makeEngine();
    const heard: string[] = [];
    const stop = engine.subscribe({
      onConnectionStateChange: (state) => heard.push(`state ${state}`),
      onParticipantsChange: (list) => heard.push(`participants ${list.length}`),
      onLocalSpeakingChange: (speaking) => heard.push(`speaking ${speaking}`),
      onLocalVolumeChange: (level) => heard.push(`volume ${level}`),
      onMicrophoneStatusChange: (available) => heard.push(`mic ${available}`),
    });
    expect(heard).toEqual(['state disconnected', 'participants 0', 'speaking false', 'mic true']);
    stop();
    engine.notifyVolume(7);
    expect(heard).toHaveLength(4);
  });

  it('a storage that refuses the write still applies the change', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    const { engine } = makeEngine();
    expect(() => engine.updateSettings({ pttKey: 'F8' })).not.toThrow();
    expect(engine.getSettings().pttKey).toBe('F8');
  });
});

describe('microphone start', () => {
  it('captures with the chosen filters and device, builds the graph and clears mute and deafen before telling listeners', async () => {
    localStorage.setItem(VOICE_SETTINGS_KEY, JSON.stringify({ inputDeviceId: 'mic-2', autoGainControl: false, inputVolume: 30 }));
    const audio = stubAudioContext();
    const stream = new FakeStream();
    const media = stubMediaDevices(async () => stream);
    const { engine, events, lines } = makeEngine();
    engine.toggleDeafen();
    const updateTracks = vi.spyOn(engine, 'updatePeerConnectionTracks');
    await engine.initLocalAudio();

    expect(media.getUserMedia).toHaveBeenCalledWith({
      audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: false, deviceId: { ideal: 'mic-2' } },
      video: false,
    });
    const [context] = audio.contexts;
    expect(context.gain.gain.value).toBeCloseTo(0.3);
    expect([context.analyser.fftSize, context.analyser.smoothingTimeConstant]).toEqual([512, 0.2]);
    expect(context.source.connect).toHaveBeenCalledWith(context.gain);
    expect(context.gain.connect.mock.calls).toEqual([[context.analyser], [context.destination]]);
    expect(engine.getOutboundAudioStream()).toBe(context.destination.stream);
    expect(events).toEqual(['mic true muted=false deafened=false']);
    expect(updateTracks).toHaveBeenCalledTimes(1);
    expect(lines('AudioContext')).toEqual(['INFO [AudioContext] Created AudioContext: state=running, sampleRate=48000']);
    expect(lines('Devices')).toEqual(['INFO [Devices] Available audio input devices: 1']);
  });

  it.each([
    ['no media capture', undefined, 'ERROR [LocalAudio] getUserMedia is NOT supported in this environment'],
    ['a refused permission', new DOMException('Permission denied', 'NotAllowedError'), 'ERROR [LocalAudio] getUserMedia FAILED: NotAllowedError - Permission denied'],
    ['a missing device', new DOMException('Requested device not found', 'NotFoundError'), 'ERROR [LocalAudio] getUserMedia FAILED: NotFoundError - Requested device not found'],
  ])('with %s the user continues listen-only, muted', async (_name, failure, line) => {
    stubAudioContext();
    if (failure) stubMediaDevices(async () => Promise.reject(failure));
    const { engine, events, lines } = makeEngine();
    const updateTracks = vi.spyOn(engine, 'updatePeerConnectionTracks');
    await engine.initLocalAudio();
    expect(lines('LocalAudio')).toContain(line);
    expect(events).toEqual(['mic false muted=true deafened=false', 'volume 0']);
    expect(engine.getHasMicrophone()).toBe(false);
    expect(engine.getOutboundAudioStream()).toBeNull();
    expect(updateTracks).toHaveBeenCalledTimes(1);
  });

  it('a failed device listing is only warned', async () => {
    const media = stubMediaDevices();
    media.enumerateDevices.mockRejectedValue(new Error('not allowed'));
    const { engine, lines } = makeEngine();
    await engine.initLocalAudio();
    expect(lines('Devices')).toEqual(['WARN [Devices] Failed to enumerate devices: not allowed']);
    expect(engine.getHasMicrophone()).toBe(true);
  });

  it.each([
    ['a graph that cannot be built', true, ['ERROR [LocalAudio] Web Audio Analyser setup failed: analyser refused']],
    ['no Web Audio at all', false, ['WARN [AudioContext] Web Audio is not supported in this environment']],
  ])('with %s the raw capture is sent and no level is measured', async (_name, withAudio, errors) => {
    if (withAudio) stubAudioContext().failAnalyser = true;
    else vi.stubGlobal('AudioContext', undefined);
    const stream = new FakeStream();
    stubMediaDevices(async () => stream);
    const { engine, events, lines } = makeEngine();
    await engine.initLocalAudio();
    tick(10);
    expect(engine.getOutboundAudioStream()).toBe(stream);
    expect(events).toEqual(['mic true muted=false deafened=false']);
    expect(lines().filter((line) => !line.startsWith('INFO'))).toEqual(errors);
  });

  it('a capture that arrives after a newer start, or after the leave, is stopped at once', async () => {
    stubAudioContext();
    const pending: ((stream: FakeStream) => void)[] = [];
    const media = stubMediaDevices(() => new Promise<FakeStream>((resolve) => pending.push(resolve)));
    const { engine } = makeEngine();
    const first = engine.initLocalAudio();
    await vi.advanceTimersByTimeAsync(0);
    const second = engine.initLocalAudio();
    await vi.advanceTimersByTimeAsync(0);
    const [older, newer] = [new FakeStream(), new FakeStream()];
    pending[1](newer);
    await second;
    pending[0](older);
    await first;
    expect(older.tracks[0].stop).toHaveBeenCalled();
    expect(newer.tracks[0].stop).not.toHaveBeenCalled();

    const third = engine.initLocalAudio();
    await vi.advanceTimersByTimeAsync(0);
    await engine.leaveChannel();
    const late = new FakeStream();
    pending[2](late);
    await third;
    expect(late.tracks[0].stop).toHaveBeenCalled();
    expect(engine.getOutboundAudioStream()).toBeNull();
    expect(media.getUserMedia).toHaveBeenCalledTimes(3);
  });

  it('logs the system muting and ending the microphone track', async () => {
    const { raw, lines } = await startedEngine();
    raw.dispatchEvent(new Event('mute'));
    raw.dispatchEvent(new Event('ended'));
    expect(lines('LocalAudio').slice(-2)).toEqual(["WARN [LocalAudio] Local audio track 'Desk Mic' MUTED by OS/driver!", "WARN [LocalAudio] Local audio track 'Desk Mic' ENDED"]);
  });
});

describe('settings changes while capturing', () => {
  it.each([
    [{ inputDeviceId: 'mic-2' }, true],
    [{ echoCancellation: false }, true],
    [{ noiseSuppression: true }, true],
    [{ inputDeviceId: '' }, false],
    [{ autoGainControl: false }, false],
    [{ vadSensitivity: 70, pttKey: 'F8' }, false],
  ])('%j restarts the microphone: %s', async (changes, restarts) => {
    const { engine, media, raw } = await startedEngine();
    engine.updateSettings(changes);
    await vi.advanceTimersByTimeAsync(0);
    expect(media.getUserMedia).toHaveBeenCalledTimes(restarts ? 2 : 1);
    expect(raw.stop.mock.calls.length).toBe(restarts ? 1 : 0);
  });

  it('a restart that fails leaves the user listen-only', async () => {
    const { engine, media, events } = await startedEngine();
    media.getUserMedia.mockRejectedValueOnce(new DOMException('Device in use', 'NotReadableError'));
    engine.updateSettings({ inputDeviceId: 'mic-2' });
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toContain('mic false muted=true deafened=false');
    expect(engine.getOutboundAudioStream()).toBeNull();
  });

  it('the microphone volume changes the gain at once', async () => {
    const { engine, context } = await startedEngine();
    engine.updateSettings({ inputVolume: 25 });
    expect(context.gain.gain.value).toBeCloseTo(0.25);
  });
});

describe('mute, deafen and push-to-talk', () => {
  it.each([
    ['mute, deafen, undeafen', ['toggleMute', 'toggleDeafen', 'toggleDeafen'], [true, false]],
    ['deafen, undeafen', ['toggleDeafen', 'toggleDeafen'], [false, false]],
    ['deafen, then unmute', ['toggleDeafen', 'toggleMute'], [false, false]],
    ['deafen', ['toggleDeafen'], [true, true]],
    ['mute, unmute', ['toggleMute', 'toggleMute'], [false, false]],
  ] as const)('with a microphone: %s leaves muted/deafened %j', async (_name, actions, [muted, deafened]) => {
    const { engine } = await startedEngine();
    const heartbeat = vi.spyOn(engine, 'sendImmediateHeartbeat');
    for (const action of actions) engine[action]();
    expect([engine.getIsMuted(), engine.getIsDeafened()]).toEqual([muted, deafened]);
    expect(heartbeat).toHaveBeenCalledTimes(actions.length);
  });

  it('without a microphone the mute button does nothing and deafen still works', async () => {
    stubMediaDevices(async () => Promise.reject(new DOMException('Permission denied', 'NotAllowedError')));
    const { engine } = makeEngine();
    await engine.initLocalAudio();
    engine.toggleMute();
    expect([engine.getIsMuted(), engine.getIsDeafened()]).toEqual([true, false]);
    engine.toggleDeafen();
    expect([engine.getIsMuted(), engine.getIsDeafened()]).toEqual([true, true]);
    engine.toggleDeafen();
    expect([engine.getIsMuted(), engine.getIsDeafened()]).toEqual([true, false]);
  });

  it('gates the sent stream and keeps the measured capture running', async () => {
    const { engine, raw, processed } = await startedEngine();
    const state = () => [raw.enabled, processed.enabled];
    expect(state()).toEqual([true, true]);
    engine.toggleMute();
    expect(state()).toEqual([true, false]);
    engine.toggleMute();
    engine.toggleDeafen();
    expect(state()).toEqual([true, false]);
    engine.toggleDeafen();
    expect(state()).toEqual([true, true]);
  });

  it('without a graph the raw capture is the one gated', async () => {
    vi.stubGlobal('AudioContext', undefined);
    const stream = new FakeStream();
    stubMediaDevices(async () => stream);
    const { engine } = makeEngine();
    await engine.initLocalAudio();
    engine.toggleMute();
    expect(stream.tracks[0].enabled).toBe(false);
  });

  it('in push-to-talk mode transmits only while the key is held, from the moment the mode is chosen', async () => {
    const { engine, processed, lines } = await startedEngine();
    engine.setPttActive(true);
    engine.updateSettings({ inputMode: 'push_to_talk' });
    expect(processed.enabled).toBe(false);
    const gatingLines = lines('Controls').length;
    engine.setPttActive(true);
    engine.setPttActive(true);
    expect(processed.enabled).toBe(true);
    expect(lines('Controls').slice(gatingLines)).toEqual([expect.stringContaining('applyAudioTrackStates: shouldTransmit=true (muted=false, deafened=false, mode=push_to_talk, pttActive=true, tracks=2)')]);
    engine.toggleMute();
    expect(processed.enabled).toBe(false);
    engine.toggleMute();
    expect(processed.enabled).toBe(true);
    engine.setPttActive(false);
    expect(processed.enabled).toBe(false);
  });

  it('a key still held when the mode changes does not transmit once push-to-talk returns', async () => {
    const { engine, processed } = await startedEngine();
    engine.updateSettings({ inputMode: 'push_to_talk' });
    engine.setPttActive(true);
    engine.updateSettings({ inputMode: 'voice_activity' });
    engine.setPttActive(false);
    engine.updateSettings({ inputMode: 'push_to_talk' });
    expect(processed.enabled).toBe(false);
  });
});

describe('voice activity', () => {
  it('reports the level every tick and speaking on a change, with the threshold of the sensitivity', async () => {
    const { engine, audio, events, lines } = await startedEngine();
    audio.samples = tone(8);
    tick();
    audio.samples = tone(4);
    tick();
    engine.updateSettings({ vadSensitivity: 80 });
    tick();
    audio.samples = silence();
    tick();
    expect(events).toEqual(['volume 18', 'speaking true', 'volume 9', 'speaking false', 'volume 9', 'speaking true', 'volume 0', 'speaking false']);
    expect(lines('VAD')).toEqual([
      'INFO [VAD] Speaking state changed to true (vol=18%, thr=15)',
      'INFO [VAD] Speaking state changed to false (vol=9%, thr=15)',
      'INFO [VAD] Speaking state changed to true (vol=9%, thr=5)',
      'INFO [VAD] Speaking state changed to false (vol=0%, thr=5)',
    ]);
  });

  it('in push-to-talk mode with the key up the level still moves while speaking stays false', async () => {
    const { engine, audio, events, lines } = await startedEngine();
    engine.updateSettings({ inputMode: 'push_to_talk' });
    audio.samples = tone(8);
    tick(2);
    engine.setPttActive(true);
    tick();
    expect(events).toEqual(['volume 18', 'volume 18', 'volume 18', 'speaking true']);
    expect(lines('VAD')).toEqual(['INFO [VAD] PTT Speaking state changed to true (vol=18%, thr=15)']);
  });

  it('muted or deafened, every tick reports level 0 and not speaking', async () => {
    const { engine, audio, events } = await startedEngine();
    audio.samples = tone(8);
    tick();
    engine.toggleMute();
    tick();
    engine.toggleMute();
    engine.toggleDeafen();
    tick();
    expect(events).toEqual(['volume 18', 'speaking true', 'volume 0', 'speaking false', 'volume 0']);
  });

  it('warns once after 5.2 s of dead-flat input and notes the sound that follows', async () => {
    const { audio, lines } = await startedEngine();
    tick(64);
    expect(lines('VAD')).toEqual([]);
    tick(10);
    audio.samples = tone(8);
    tick(2);
    expect(lines('VAD')).toEqual([
      "WARN [VAD] Mic input amplitude is dead flat 0 for 5+ seconds! Local track: 'Desk Mic', muted=false, enabled=true",
      'INFO [VAD] Mic input detected sound again! RMS=0.0625, Vol=18%',
      'INFO [VAD] Speaking state changed to true (vol=18%, thr=15)',
    ]);
  });

  it('writes a debug line every 32 ticks and resumes a suspended context', async () => {
    const { context, lines } = await startedEngine();
    tick(31);
    expect(lines('VAD_TICK')).toEqual([]);
    context.state = 'suspended';
    tick();
    expect(lines('VAD_TICK')).toEqual(['DEBUG [VAD_TICK] rms=0.0000, vol=0%, thr=15, audible=false, speaking=false, muted=false, deaf=false, audioCtx=suspended']);
    expect(context.resume).toHaveBeenCalled();
  });
});

describe('remote voices and output', () => {
  async function withRemotes() {
    const started = await startedEngine();
    const peer = fakeAudioElement();
    const forwarded = fakeAudioElement();
    started.engine.remoteAudioElements.set('u2', peer);
    started.engine.remoteAudioElements.set('sfu_t9', forwarded);
    started.engine.notifyParticipants([{ userId: 'u9', displayName: 'Nine', trackId: 't9' }]);
    return { ...started, peer, forwarded, volumes: () => [peer.volume, forwarded.volume] };
  }

  it('plays each voice at its factor times the master volume, mutes all while deafened and keeps the factors', async () => {
    const { engine, peer, forwarded, volumes } = await withRemotes();
    engine.updateSettings({ outputVolume: 50 });
    expect(volumes()).toEqual([0.5, 0.5]);
    engine.setUserVolume('u2', 0.4);
    engine.setUserVolume('u9', 1.5);
    expect(volumes()).toEqual([0.2, 0.75]);
    engine.setUserVolume('u2', 4);
    expect(volumes()).toEqual([1, 0.75]);
    engine.toggleDeafen();
    expect([peer.muted, forwarded.muted]).toEqual([true, true]);
    engine.setUserVolume('u2', 0.6);
    expect(volumes()).toEqual([1, 0.75]);
    engine.toggleDeafen();
    expect([peer.muted, forwarded.muted]).toEqual([false, false]);
    expect(volumes()).toEqual([0.3, 0.75]);
  });

  it.each(['spk-2', 'default'])('choosing the output %s moves the context and every voice there; a refusal is warned', async (deviceId) => {
    const { engine, context, peer, forwarded, lines } = await withRemotes();
    forwarded.setSinkId.mockRejectedValue(new DOMException('Device gone', 'NotFoundError'));
    engine.updateSettings({ outputDeviceId: deviceId });
    await vi.advanceTimersByTimeAsync(0);
    expect(context.setSinkId).toHaveBeenCalledWith(deviceId);
    expect(peer.setSinkId).toHaveBeenCalledWith(deviceId);
    expect(lines('RemoteAudio')).toEqual(['WARN [RemoteAudio] Failed to setSinkId on audio element for sfu_t9: Device gone']);
  });

  it.each([
    ['spk-2', ['spk-2']],
    ['default', []],
  ])('a new context with the stored output %s is switched to %j', async (outputDeviceId, calls) => {
    localStorage.setItem(VOICE_SETTINGS_KEY, JSON.stringify({ outputDeviceId }));
    const audio = stubAudioContext();
    const { engine } = makeEngine();
    engine.ensureAudioContext();
    expect(audio.contexts[0].setSinkId.mock.calls.map(([id]) => id)).toEqual(calls);
  });

  it('a click or key press resumes a suspended context and starts voices the web view refused', async () => {
    const { engine, context, peer, forwarded, lines } = await withRemotes();
    context.state = 'suspended';
    const play = vi.fn(async () => undefined);
    peer.play = play;
    Object.defineProperty(peer, 'srcObject', { configurable: true, value: new FakeStream() });
    forwarded.play = vi.fn(async () => undefined);
    document.body.click();
    await vi.advanceTimersByTimeAsync(0);
    expect(context.resume).toHaveBeenCalled();
    expect(play).toHaveBeenCalledTimes(1);
    expect(forwarded.play).not.toHaveBeenCalled();
    expect(lines('AudioPlayback')).toEqual(['INFO [AudioPlayback] Remote audio for u2 started after user interaction']);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
    expect(play).toHaveBeenCalledTimes(2);
    expect(engine.getConnectionState()).toBe('disconnected');
  });
});

describe('join and leave', () => {
  it('the leave releases the microphone and the context, reports an empty room and keeps flags and settings', async () => {
    const { engine, raw, processed, context, audio, events, lines } = await startedEngine();
    engine.toggleMute();
    engine.updateSettings({ pttKey: 'F8' });
    await engine.leaveChannel();
    expect([raw.stop, processed.stop, context.close].map((fn) => fn.mock.calls.length)).toEqual([1, 1, 1]);
    expect(events).toEqual(['participants 0', 'state disconnected']);
    expect(lines('Connection').at(-1)).toBe('INFO [Connection] Voice state transition: DISCONNECTED');
    expect(engine.getIsMuted()).toBe(true);
    expect(engine.getSettings().pttKey).toBe('F8');
    expect(engine.getOutboundAudioStream()).toBeNull();
    audio.samples = tone(8);
    tick(5);
    expect(events).toHaveLength(2);
  });

  it('leaving when never joined still reports an empty room and "disconnected"', async () => {
    const { engine, events } = makeEngine();
    await engine.leaveChannel();
    expect(events).toEqual(['participants 0', 'state disconnected']);
  });

  it('the log export carries the engine state', async () => {
    const { engine, log } = await startedEngine();
    engine.toggleMute();
    const text = log.getFormattedExport();
    const snapshot = JSON.parse(text.split('--- CURRENT VOICE STATE SNAPSHOT ---\n')[1].split('\n\n')[0]);
    expect(snapshot).toMatchObject({
      connectionState: 'disconnected',
      currentChannel: null,
      sessionMode: 'p2p',
      isMuted: true,
      hasMicrophone: true,
      participantsCount: 0,
      settings: DEFAULT_VOICE_SETTINGS,
      audioContext: { state: 'running', sampleRate: 48000 },
      localStream: { tracks: [{ kind: 'audio', label: 'Desk Mic', enabled: true, readyState: 'live', settings: { deviceId: 'mic-1' } }] },
      p2pConnections: {},
      remoteAudioElements: {},
    });
  });
});
