// What an empty view shows when its load failed: why, and a way to try again.
import { Icon } from './Icon';

export function LoadFailure({ text, onRetry, className = '', retryLabel = 'Try again' }: { text: string; onRetry: () => void; className?: string; retryLabel?: string }) {
  return (
    <div role="status" data-testid="load-failure" className={`flex flex-col items-center gap-2 px-6 py-8 text-center ${className}`}>
      <Icon name="alert" className="h-5 w-5 text-amber-400" />
      <p className="max-w-md whitespace-pre-wrap text-sm text-amber-200">{text}</p>
      <button type="button" onClick={onRetry} className="flex items-center gap-1.5 rounded-md border border-slate-600 px-3 py-1 text-xs font-semibold text-slate-200 hover:bg-slate-800">
        <Icon name="refresh" className="h-3.5 w-3.5" />
        {retryLabel}
      </button>
    </div>
  );
}

// The same above a list that stays as it was shown: its latest reload failed, and why.
export function ReloadFailure({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <div role="status" data-testid="reload-failure" className="mx-2 my-1 flex items-start gap-2 rounded-md border border-amber-500/30 bg-amber-500/10 px-2 py-1 text-xs text-amber-200">
      <span className="min-w-0 flex-1 whitespace-pre-wrap">{text}</span>
      <button type="button" onClick={onRetry} className="shrink-0 font-semibold text-amber-100 hover:underline">
        Retry
      </button>
    </div>
  );
}
