// The connected-voice bar in the sidebar: whatever view is open, it shows the room the user is
// in and holds the mute, deafen, disconnect, copy-log and settings buttons.
import { COPIED_MS, useCopiedMark } from '../ui/useCopiedMark';
import { Icon } from '../ui/Icon';
import { useVoice } from './use_voice';
import { voiceLog } from './voice_log';
import { deafenButtonTitle, levelMeterPercent, muteButtonTitle, voiceBarStatus, type VoiceBarTone } from './voice_widget_rules';

export const COPIED_LOG_MS = COPIED_MS;

export interface VoiceWidgetProps {
  onOpenSettings?: () => void;
  appName?: string;
}

const TONE_CLASSES: Record<VoiceBarTone, string> = {
  connecting: 'bg-amber-500/20 text-amber-400 animate-pulse',
  listen_only: 'bg-sky-500/20 text-sky-400',
  connected: 'bg-emerald-500/20 text-emerald-400',
};

const BUTTON = 'rounded-lg p-1.5 transition-colors disabled:cursor-not-allowed disabled:opacity-40';

export function VoiceWidget({ onOpenSettings, appName }: VoiceWidgetProps) {
  const voice = useVoice();
  const { copied, copyWith } = useCopiedMark<'log'>(COPIED_LOG_MS);
  const { connectionState, connectedChannel, hasMicrophone, isMuted, isDeafened, isSpeaking } = voice;
  if (!connectedChannel || connectionState === 'disconnected') return null;

  const status = voiceBarStatus(connectionState, hasMicrophone);
  const room = appName ? `${connectedChannel.name} / ${appName}` : connectedChannel.name;
  const speakingWithMicrophone = isSpeaking && hasMicrophone;
  const copyLog = () => void copyWith('log', () => voiceLog.copyToClipboard());

  return (
    <section className="mb-2 rounded-xl border border-border bg-surface p-2" data-testid="voice-widget" aria-label="Voice connection">
      <div className="flex items-center gap-2">
        <span className={`relative flex h-7 w-7 shrink-0 items-center justify-center rounded-full ${TONE_CLASSES[status.tone]}`}>
          {speakingWithMicrophone && <span className="absolute inset-0 animate-ping rounded-full ring-2 ring-emerald-400" data-testid="voice-speaking-ring" />}
          <Icon name="volume" className="h-4 w-4" />
        </span>
        {/* The status and the room have the row to themselves; the buttons share the row below. */}
        <span className="min-w-0 flex-1">
          <span className={`block truncate text-xs font-semibold ${status.tone === 'connecting' ? 'text-amber-300' : status.tone === 'listen_only' ? 'text-sky-300' : 'text-emerald-300'}`} title={status.label} data-testid="voice-status">
            {status.label}
          </span>
          <span className="block truncate text-[11px] text-slate-400" title={room} data-testid="voice-channel">
            {room}
          </span>
        </span>
      </div>

      {hasMicrophone && !isMuted && !isDeafened && (
        <div className="mt-2 h-1 overflow-hidden rounded-full bg-slate-700" data-testid="voice-level-meter">
          <div className={`h-full rounded-full transition-all duration-75 ${isSpeaking ? 'bg-emerald-400' : 'bg-slate-500'}`} style={{ width: `${levelMeterPercent(voice.localVolume)}%` }} data-testid="voice-level" />
        </div>
      )}

      <div className="mt-2 flex items-center gap-1">
        <button
          type="button"
          title={muteButtonTitle(hasMicrophone, isMuted)}
          aria-label={muteButtonTitle(hasMicrophone, isMuted)}
          disabled={!hasMicrophone}
          onClick={voice.toggleMute}
          className={`${BUTTON} ${isMuted || !hasMicrophone ? 'bg-rose-500/20 text-rose-300' : 'text-slate-300 hover:bg-surfaceHover'}`}
        >
          <Icon name={isMuted || !hasMicrophone ? 'micOff' : 'mic'} className="h-4 w-4" />
        </button>
        <button
          type="button"
          title={deafenButtonTitle(isDeafened)}
          aria-label={deafenButtonTitle(isDeafened)}
          onClick={voice.toggleDeafen}
          className={`${BUTTON} ${isDeafened ? 'bg-rose-500/20 text-rose-300' : 'text-slate-300 hover:bg-surfaceHover'}`}
        >
          <Icon name={isDeafened ? 'headphonesOff' : 'headphones'} className="h-4 w-4" />
        </button>
        <span className="flex-1" />
        <button
          type="button"
          title={copied ? 'Copied Voice Debug Logs!' : 'Copy Voice Debug Logs to Clipboard'}
          aria-label={copied ? 'Copied Voice Debug Logs!' : 'Copy Voice Debug Logs to Clipboard'}
          onClick={copyLog}
          className={`${BUTTON} ${copied ? 'text-emerald-300' : 'text-slate-400 hover:bg-surfaceHover'}`}
        >
          <Icon name={copied ? 'check' : 'clipboard'} className="h-4 w-4" />
        </button>
        {onOpenSettings && (
          <button type="button" title="Voice & Audio Settings" aria-label="Voice & Audio Settings" onClick={onOpenSettings} className={`${BUTTON} text-slate-400 hover:bg-surfaceHover`}>
            <Icon name="settings" className="h-4 w-4" />
          </button>
        )}
        <button type="button" title="Disconnect from voice" aria-label="Disconnect from voice" onClick={() => void voice.leaveChannel()} className={`${BUTTON} text-rose-400 hover:bg-rose-500/20`}>
          <Icon name="phoneOff" className="h-4 w-4" />
        </button>
      </div>
    </section>
  );
}
