// The voice tab's hardware section: microphone and speaker choice, the input level and a test
// chime. The device lists follow the web view's device changes while the tab is shown.
import { useEffect, useId, useRef, useState } from 'react';
import type { UseVoice } from '../../voice/use_voice';
import { voiceLog } from '../../voice/voice_log';
import { messageOf } from '../../api/context';
import { Icon } from '../../ui/Icon';
import { playTestChime } from './voice_chime';
import { deviceChoiceMessage, deviceListMessage, deviceOptions, levelBarPercent, splitDevices, type AudioDevice, type DeviceSide } from './voice_rules';
import { VOICE_SELECT, VoiceSection } from './voice_ui';

const CHIME_LABEL_MS = 300;

function useAudioDevices() {
  const [devices, setDevices] = useState<{ inputs: AudioDevice[]; outputs: AudioDevice[] }>({ inputs: [], outputs: [] });
  useEffect(() => {
    const media = navigator.mediaDevices as MediaDevices | undefined;
    if (typeof media?.enumerateDevices !== 'function') return;
    let shown = true;
    const enumerate = async () => {
      try {
        const found = splitDevices(await media.enumerateDevices());
        if (!shown) return;
        setDevices(found);
        voiceLog.info('UI', deviceListMessage(found.inputs.length, found.outputs.length));
      } catch (error) {
        if (shown) voiceLog.warn('UI', `Failed to enumerate devices: ${messageOf(error)}`);
      }
    };
    const onChange = () => void enumerate();
    void enumerate();
    media.addEventListener?.('devicechange', onChange);
    return () => {
      shown = false;
      media.removeEventListener?.('devicechange', onChange);
    };
  }, []);
  return devices;
}

function DeviceSelect({ label, side, devices, value, onChoose }: { label: string; side: DeviceSide; devices: AudioDevice[]; value: string; onChoose: (id: string) => void }) {
  const id = useId();
  return (
    <div>
      <label htmlFor={id} className="block text-xs font-semibold text-slate-300">
        {label}
      </label>
      <select id={id} value={value} onChange={(e) => onChoose(e.target.value)} className={`mt-1 ${VOICE_SELECT}`}>
        {deviceOptions(devices, side).map((option, index) => (
          <option key={`${index}:${option.value}`} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}

export function VoiceAudioTabDevices({ voice }: { voice: UseVoice }) {
  const { inputs, outputs } = useAudioDevices();
  const { settings, updateSettings } = voice;
  const [chiming, setChiming] = useState(false);
  const chimeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(chimeTimer.current), []);

  const showInput = voice.hasMicrophone && inputs.length > 0;

  function choose(side: DeviceSide, next: string) {
    const previous = side === 'input' ? settings.inputDeviceId : settings.outputDeviceId;
    voiceLog.info('UI', deviceChoiceMessage(side, next, previous));
    updateSettings(side === 'input' ? { inputDeviceId: next } : { outputDeviceId: next });
  }

  function testSound() {
    setChiming(true);
    clearTimeout(chimeTimer.current);
    chimeTimer.current = setTimeout(() => setChiming(false), CHIME_LABEL_MS);
    void playTestChime(settings.outputDeviceId);
  }

  const level = levelBarPercent(voice.localVolume);

  return (
    <VoiceSection title="Hardware & Devices" description="Select your microphone and speakers for in-launcher voice channels and party chat.">
      {showInput ? (
        <>
          <DeviceSelect label="Input Device (Microphone)" side="input" devices={inputs} value={settings.inputDeviceId} onChoose={(id) => choose('input', id)} />
          <div>
            <div className="flex items-center justify-between text-xs font-semibold text-slate-300">
              <span>Mic Test / Input Level</span>
              <span className="font-mono text-slate-100">{voice.localVolume}%</span>
            </div>
            <div className="mt-2 h-2 overflow-hidden rounded-full bg-surfaceActive" role="meter" aria-label="Input level" aria-valuemin={0} aria-valuemax={100} aria-valuenow={voice.localVolume}>
              <div
                data-testid="input-level-bar"
                className={`h-full rounded-full transition-[width] duration-75 ${voice.isSpeaking ? 'bg-emerald-400' : 'bg-slate-500'}`}
                style={{ width: `${level}%` }}
              />
            </div>
          </div>
        </>
      ) : (
        <div>
          <p className="text-xs font-semibold text-slate-300">Input Device (Microphone)</p>
          <p className="mt-1 rounded-lg border border-amber-500/30 bg-amber-500/10 px-3 py-2 text-xs text-amber-200">
            No microphone detected. You can still join voice channels in Listen-Only mode to hear other players.
          </p>
        </div>
      )}

      <DeviceSelect label="Output Device (Headphones / Speakers)" side="output" devices={outputs} value={settings.outputDeviceId} onChoose={(id) => choose('output', id)} />

      <div className="flex items-center justify-between gap-3">
        <span className="text-xs text-slate-400">Test speaker playback</span>
        <button type="button" onClick={testSound} className="flex items-center gap-2 rounded-lg border border-border bg-surface px-3 py-1.5 text-xs font-semibold text-slate-200 hover:bg-surfaceHover">
          <Icon name="play" className="h-3.5 w-3.5" />
          {chiming ? 'Playing Chime...' : 'Test Sound'}
        </button>
      </div>
    </VoiceSection>
  );
}
