// The hub's sub-tab bar and the header buttons of the active tab.
import { Icon } from '../../frame/ui/Icon';
import type { HubTab } from '../../frame/shell/navigation';
import { BADGE, BUTTON } from './ui';

const TABS: { id: HubTab; label: string; tour?: string }[] = [
  { id: 'engine', label: 'Workspace & Engine' },
  { id: 'tasks', label: 'Tasks & Kanban', tour: 'dev-subtab-tasks' },
  { id: 'feedback', label: 'Playtester Feedback & Bugs', tour: 'dev-subtab-feedback' },
];

export interface HubHeaderProps {
  tab: HubTab;
  onTab: (tab: HubTab) => void;
  openFeedback: number;
  visibility: string;
  copied: boolean;
  onCopyPrompt: () => void;
  onDiagnostics: () => void;
  feedbackLoading: boolean;
  onRefreshFeedback: () => void;
}

export function HubHeader(props: HubHeaderProps) {
  return (
    <header className="flex flex-wrap items-center justify-between gap-3 border-b border-slate-800 pb-3">
      <nav role="tablist" className="flex flex-wrap gap-1">
        {TABS.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            aria-selected={props.tab === entry.id}
            data-tour-id={entry.tour}
            onClick={() => props.onTab(entry.id)}
            className={`flex items-center gap-2 rounded-lg px-3 py-1.5 text-sm font-semibold ${props.tab === entry.id ? 'bg-slate-800 text-white' : 'text-slate-400 hover:text-slate-200'}`}
          >
            {entry.label}
            {entry.id === 'feedback' && props.openFeedback > 0 && (
              <span className="rounded-full bg-amber-500 px-1.5 text-[10px] font-bold text-black" aria-label={`${props.openFeedback} open`}>
                {props.openFeedback}
              </span>
            )}
          </button>
        ))}
      </nav>
      <div className="flex flex-wrap items-center gap-2">
        <span className={BADGE}>{props.visibility}</span>
        {props.tab === 'engine' && (
          <>
            <button
              type="button"
              data-tour-id="dev-copy-ai-sdk"
              title="Copy zero-dependency Local Loopback IPC prompt (127.0.0.1:27088) for Claude Code, Cursor, or Antigravity"
              onClick={props.onCopyPrompt}
              className={props.copied ? `${BUTTON} border-emerald-600 text-emerald-300` : BUTTON}
            >
              <Icon name={props.copied ? 'check' : 'clipboard'} className="h-3.5 w-3.5" />
              {props.copied ? 'Copied AI SDK Prompt!' : 'Copy AI SDK Prompt'}
            </button>
            <button type="button" className={BUTTON} title="Inspect engine crash logs, compiler errors, or sync conflicts with Orvel Copilot" onClick={props.onDiagnostics}>
              <Icon name="alert" className="h-3.5 w-3.5" /> Error Diagnostics
            </button>
          </>
        )}
        {props.tab === 'feedback' && (
          <button type="button" className={BUTTON} disabled={props.feedbackLoading} onClick={props.onRefreshFeedback}>
            <Icon name={props.feedbackLoading ? 'loader' : 'refresh'} className="h-3.5 w-3.5" /> Refresh
          </button>
        )}
      </div>
    </header>
  );
}
