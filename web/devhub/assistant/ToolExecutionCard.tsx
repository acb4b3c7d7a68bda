// One tool call of a reply: what it does, how it went, and what it reported. A call that waits
// for Run says first, in the launcher's words, what Run will do, then quotes the model's values
// on one line each; the card stays a few lines high whatever the model wrote.
import { AssistantIcon, type AssistantIconName } from './AssistantIcon';
import { BOARD_TOOLS, cardIcon, cardTitle } from './panel_rules';
import { QuotedValue } from './QuotedValue';
import type { ToolExecution, ToolExecutionStatus } from './tool_runs';

const QUIET = 'border-slate-600 bg-slate-800 text-slate-400';
const BADGES: Record<ToolExecutionStatus, { label: string; icon: AssistantIconName; tone: string }> = {
  queued: { label: 'Queued', icon: 'clock', tone: QUIET },
  running: { label: 'Running...', icon: 'loader', tone: 'border-amber-500/40 bg-amber-500/10 text-amber-300' },
  success: { label: 'Completed', icon: 'checkCircle', tone: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300' },
  error: { label: 'Failed', icon: 'alertCircle', tone: 'border-red-500/40 bg-red-500/10 text-red-300' },
  waiting: { label: 'Waiting for you', icon: 'clock', tone: 'border-sky-500/40 bg-sky-500/10 text-sky-300' },
  skipped: { label: 'Skipped', icon: 'info', tone: QUIET },
  not_run: { label: 'Not run', icon: 'info', tone: QUIET },
  unknown: { label: 'Outcome unknown', icon: 'alertCircle', tone: 'border-amber-500/40 bg-amber-500/5 text-amber-200' },
};

// A tool's report may quote the model's text at length: it scrolls within the card.
const REPORT = 'mt-2 max-h-32 overflow-y-auto whitespace-pre-wrap break-words rounded-md border p-2';

export interface ToolExecutionCardProps {
  execution: ToolExecution;
  // For a queued call: the title of the card it waits for.
  waitsFor?: string;
  onNavigateView?: (view: string) => void;
  // For a waiting call: the user's Run (true) or Skip (false).
  onDecide?: (run: boolean) => void;
}

export function ToolExecutionCard({ execution, waitsFor, onNavigateView, onDecide }: ToolExecutionCardProps) {
  const { call, status, result, terms } = execution;
  const badge = BADGES[status];
  const title = cardTitle(call);
  return (
    <div role="group" aria-label={title} data-testid="tool-card" data-tool={call.tool} data-status={status} className="mt-2 rounded-lg border border-slate-700 bg-slate-950/60 p-2.5 text-xs">
      <div className="flex items-center gap-2">
        <AssistantIcon name={cardIcon(call.tool)} className="h-4 w-4 shrink-0 text-indigo-300" />
        <span className="min-w-0 flex-1 truncate font-semibold text-slate-200">{title}</span>
        <span className={`inline-flex shrink-0 items-center gap-1 rounded-full border px-2 py-0.5 text-[11px] font-semibold ${badge.tone}`}>
          <AssistantIcon name={badge.icon} className="h-3 w-3" /> {badge.label}
        </span>
      </div>
      {waitsFor !== undefined && (
        <p data-testid="tool-queue" className="mt-1 truncate text-slate-400">
          Waits for “{waitsFor}” above.
        </p>
      )}
      {terms && (
        <div className={`mt-2 rounded-md border p-2 ${status === 'waiting' ? 'border-sky-500/30 bg-sky-500/5' : 'border-slate-800'}`}>
          <div data-testid="tool-terms" className="space-y-0.5 break-words text-slate-300">
            {terms.said.map((line, index) => (
              <p key={index}>{line}</p>
            ))}
          </div>
          {terms.quoted.map((field) => (
            <QuotedValue key={field.label} field={field} />
          ))}
          {status === 'waiting' && onDecide && (
            <div className="mt-2 flex items-center gap-2">
              <span className="text-slate-300">Run it?</span>
              <button type="button" onClick={() => onDecide(true)} className="rounded-md bg-indigo-600 px-3 py-1 font-semibold text-white hover:bg-indigo-500">
                Run
              </button>
              <button type="button" onClick={() => onDecide(false)} className="rounded-md border border-slate-600 px-3 py-1 font-semibold text-slate-300 hover:bg-slate-800">
                Skip
              </button>
            </div>
          )}
        </div>
      )}
      {result?.message && <pre className={`${REPORT} border-slate-800 bg-black/40 font-mono text-[11px] text-slate-300`}>{result.message}</pre>}
      {result?.error && <p className={`${REPORT} border-red-500/30 bg-red-500/10 text-red-300`}>{result.error}</p>}
      {BOARD_TOOLS.has(call.tool) && status === 'success' && onNavigateView && (
        <button type="button" onClick={() => onNavigateView('tasks')} className="mt-2 font-semibold text-indigo-300 hover:text-indigo-200">
          View on Kanban board →
        </button>
      )}
    </div>
  );
}
