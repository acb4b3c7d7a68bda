// The voice tab's diagnostics: live state tiles and the voice log, followed while the tab is
// shown, with copy for bug reports.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { UseVoice } from '../../voice/use_voice';
import { formatLogData, voiceLog, type VoiceLogEntry, type VoiceLogLevel } from '../../voice/voice_log';
import { Icon } from '../../ui/Icon';
import { useCopiedMark } from '../../ui/useCopiedMark';
import { logLineTime, microphoneTile } from './voice_rules';
import { VoiceSection } from './voice_ui';

const COPIED_MS = 3000;

const BADGE: Record<VoiceLogLevel, string> = {
  DEBUG: 'bg-slate-700 text-slate-300',
  INFO: 'bg-blue-500/20 text-blue-300',
  WARN: 'bg-amber-500/20 text-amber-300',
  ERROR: 'bg-red-500/20 text-red-300',
};

const MESSAGE: Record<VoiceLogLevel, string> = {
  DEBUG: 'text-slate-500',
  INFO: 'text-slate-200',
  WARN: 'text-amber-300',
  ERROR: 'text-red-400',
};

function stateColour(state: string): string {
  if (state === 'connected') return 'text-emerald-400';
  if (state === 'connecting') return 'text-amber-300';
  return 'text-slate-200';
}

function useVoiceLogEntries(): VoiceLogEntry[] {
  const [entries, setEntries] = useState<VoiceLogEntry[]>([]);
  useEffect(() => {
    setEntries(voiceLog.getLogs());
    return voiceLog.subscribe(() => setEntries(voiceLog.getLogs()));
  }, []);
  return entries;
}

function Tile({ label, value, className = 'text-slate-200' }: { label: string; value: string; className?: string }) {
  return (
    <div className="rounded-lg border border-border bg-surface px-3 py-2">
      <p className="text-[0.7rem] font-semibold uppercase tracking-wide text-slate-500">{label}</p>
      <p className={`mt-0.5 truncate text-sm font-semibold ${className}`}>{value}</p>
    </div>
  );
}

function LogLine({ entry }: { entry: VoiceLogEntry }) {
  return (
    <div className="whitespace-pre-wrap break-words">
      <span className="text-slate-500">[{logLineTime(entry.timestamp)}]</span>{' '}
      <span className={`rounded px-1 text-[0.7rem] font-bold ${BADGE[entry.level] ?? BADGE.INFO}`}>{entry.level}</span>{' '}
      <span className="text-slate-400">[{entry.category}]</span> <span className={MESSAGE[entry.level] ?? MESSAGE.INFO}>{entry.message}</span>
      {entry.data !== undefined && <span className="text-slate-500"> {formatLogData(entry.data)}</span>}
    </div>
  );
}

export function VoiceAudioTabDiagnostics({ voice }: { voice: UseVoice }) {
  const entries = useVoiceLogEntries();
  const view = useRef<HTMLDivElement>(null);
  const { copied, copyWith } = useCopiedMark<'log'>(COPIED_MS);

  useLayoutEffect(() => {
    const element = view.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, [entries]);

  // The log's own copy also tries the document's copy command; a failure says nothing.
  const copy = () => copyWith('log', () => voiceLog.copyToClipboard());

  const actionButton = 'flex items-center gap-1.5 rounded-lg border border-border bg-surface px-2.5 py-1.5 text-xs font-semibold text-slate-200 hover:bg-surfaceHover';

  return (
    <VoiceSection
      title="Voice Diagnostics & Real-Time Logs"
      description="Live telemetry for WebRTC, microphone hardware, and audio playback."
      actions={
        <>
          <button type="button" onClick={() => voiceLog.clear()} className={actionButton}>
            <Icon name="trash" className="h-3.5 w-3.5" />
            Clear
          </button>
          <button type="button" onClick={() => void copy()} className={actionButton}>
            <Icon name={copied === 'log' ? 'check' : 'clipboard'} className="h-3.5 w-3.5" />
            {copied === 'log' ? 'Copied to Clipboard!' : 'Copy Voice Debug Logs'}
          </button>
        </>
      }
    >
      <div className="grid grid-cols-2 gap-2 sm:grid-cols-4">
        <Tile label="State" value={voice.connectionState} className={stateColour(voice.connectionState)} />
        <Tile label="Channel" value={voice.connectedChannel?.name ?? 'None'} />
        <Tile label="Microphone" value={microphoneTile(voice.hasMicrophone, voice.isMuted)} />
        <Tile label="Peers In Room" value={String(voice.participants.length)} />
      </div>
      <div ref={view} data-testid="voice-log-view" className="max-h-56 select-text overflow-y-auto rounded-lg border border-border bg-black/40 p-3 font-mono text-xs leading-5">
        {entries.length === 0 ? (
          <p className="text-slate-500">No voice logs captured yet. Join a voice channel or change settings to generate telemetry.</p>
        ) : (
          entries.map((entry, index) => <LogLine key={index} entry={entry} />)
        )}
      </div>
    </VoiceSection>
  );
}
