// One tool call of a reply: what it does, how it went, and what it reported.
import { AssistantIcon, type AssistantIconName } from './AssistantIcon';
import { cardIcon, cardTitle, type ToolExecution, type ToolExecutionStatus } from './panel_rules';

const BADGES: Record<ToolExecutionStatus, { label: string; icon: AssistantIconName; tone: string }> = {
  running: { label: 'Running...', icon: 'loader', tone: 'border-amber-500/40 bg-amber-500/10 text-amber-300' },
  success: { label: 'Completed', icon: 'checkCircle', tone: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300' },
  error: { label: 'Failed', icon: 'alertCircle', tone: 'border-red-500/40 bg-red-500/10 text-red-300' },
  waiting: { label: 'Waiting for you', icon: 'clock', tone: 'border-sky-500/40 bg-sky-500/10 text-sky-300' },
  skipped: { label: 'Skipped', icon: 'info', tone: 'border-slate-600 bg-slate-800 text-slate-400' },
};

const BOARD_TOOLS = new Set(['create_kanban_task', 'update_kanban_task']);

export interface ToolExecutionCardProps {
  execution: ToolExecution;
  onNavigateView?: (view: string) => void;
  // For a waiting call: the user's Run (true) or Skip (false).
  onDecide?: (run: boolean) => void;
}

const MACHINE_QUESTION = 'This action works on your computer. Run it?';

export function ToolExecutionCard({ execution, onNavigateView, onDecide }: ToolExecutionCardProps) {
  const { call, status, result, change } = execution;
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
      {status === 'waiting' && onDecide && (
        <div className="mt-2 rounded-md border border-sky-500/30 bg-sky-500/5 p-2">
          <p data-testid="tool-question" className="whitespace-pre-wrap break-words text-slate-300">
            {change === undefined ? MACHINE_QUESTION : `${change} Run it?`}
          </p>
          <div className="mt-2 flex gap-2">
            <button type="button" onClick={() => onDecide(true)} className="rounded-md bg-indigo-600 px-3 py-1 font-semibold text-white hover:bg-indigo-500">
              Run
            </button>
            <button type="button" onClick={() => onDecide(false)} className="rounded-md border border-slate-600 px-3 py-1 font-semibold text-slate-300 hover:bg-slate-800">
              Skip
            </button>
          </div>
        </div>
      )}
      {result?.message && <pre className="mt-2 whitespace-pre-wrap break-words rounded-md border border-slate-800 bg-black/40 p-2 font-mono text-[11px] text-slate-300">{result.message}</pre>}
      {result?.error && <p className="mt-2 whitespace-pre-wrap break-words rounded-md border border-red-500/30 bg-red-500/10 p-2 text-red-300">{result.error}</p>}
      {BOARD_TOOLS.has(call.tool) && onNavigateView && (
        <button type="button" onClick={() => onNavigateView('tasks')} className="mt-2 font-semibold text-indigo-300 hover:text-indigo-200">
          View on Kanban board →
        </button>
      )}
    </div>
  );
}
