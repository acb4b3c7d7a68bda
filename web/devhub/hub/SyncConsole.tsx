// A provider's sync console and the hub's status line under it.
import { Icon } from '../../frame/ui/Icon';
import { isErrorLine, isErrorStatus, type Provider } from './hub_rules';
import { BUTTON } from './ui';

export interface SyncConsoleProps {
  provider: Provider;
  heading: string;
  lines: string[];
  syncing: boolean;
  onClear: () => void;
  onDiagnose: (errorText: string, action: string) => void;
}

const LABELS: Record<Provider, { all: string; line: string; hover: string }> = {
  perforce: { all: 'Perforce Sync', line: 'Perforce Sync Line', hover: 'Explain this Perforce sync conflict with Orvel Copilot' },
  kvsc: { all: 'KVSC Sync', line: 'KVSC Sync Line', hover: 'Explain this KVSC sync error with Orvel Copilot' },
};

export function SyncConsole({ provider, heading, lines, syncing, onClear, onDiagnose }: SyncConsoleProps) {
  if (!syncing && lines.length === 0) return null;
  const labels = LABELS[provider];
  const errors = lines.filter((line) => isErrorLine(provider, line));
  return (
    <div className="mt-3 rounded-lg border border-slate-800 bg-black/60" data-testid={`${provider}-console`}>
      <div className="flex items-center justify-between gap-2 border-b border-slate-800 px-3 py-2 text-xs text-slate-400">
        <span className="font-semibold">{heading}</span>
        <span className="flex items-center gap-2">
          {errors.length > 0 && (
            <button type="button" className={BUTTON} title={labels.hover} onClick={() => onDiagnose(errors.join('\n'), labels.all)}>
              <Icon name="sparkles" className="h-3.5 w-3.5" /> Explain & Fix with Copilot
            </button>
          )}
          {syncing ? (
            <span className="flex items-center gap-1">
              <Icon name="loader" className="h-3.5 w-3.5 animate-spin" /> Syncing in progress...
            </span>
          ) : (
            <button type="button" className={BUTTON} onClick={onClear}>
              Clear
            </button>
          )}
        </span>
      </div>
      <ul className="h-40 overflow-y-auto px-3 py-2 font-mono text-[11px] leading-5">
        {lines.map((line, index) => {
          const error = isErrorLine(provider, line);
          return (
            <li key={index} className={`flex items-start justify-between gap-2 whitespace-pre-wrap ${error ? 'text-red-400' : 'text-slate-300'}`}>
              <span>{line}</span>
              {error && (
                <button type="button" className="shrink-0 text-[10px] text-amber-300 underline" title="Diagnose this specific error" onClick={() => onDiagnose(line, labels.line)}>
                  Diagnose
                </button>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export interface StatusLineProps {
  text: string | null;
  hidden: boolean;
  action: string;
  onDiagnose: (errorText: string, action: string) => void;
}

export function StatusLine({ text, hidden, action, onDiagnose }: StatusLineProps) {
  if (!text || hidden) return null;
  const error = isErrorStatus(text);
  return (
    <div
      role="status"
      className={`mt-3 flex items-center justify-between gap-2 rounded-lg border px-3 py-2 text-xs ${error ? 'border-red-800 bg-red-950/40 text-red-300' : 'border-emerald-800 bg-emerald-950/30 text-emerald-300'}`}
    >
      <span className="whitespace-pre-wrap">{text}</span>
      {error && (
        <button type="button" className={BUTTON} onClick={() => onDiagnose(text, action)}>
          Explain & Fix
        </button>
      )}
    </div>
  );
}
