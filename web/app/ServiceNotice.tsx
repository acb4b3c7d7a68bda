// The notice over the main area while the web API cannot be reached with an account signed
// in, with its retry; and the line above a view that needs the service.
import { Icon } from '../frame/ui/Icon';

export function ServiceNotice({ text, retrying, onRetry }: { text: string; retrying: boolean; onRetry: () => void }) {
  return (
    <div role="status" data-testid="service-notice" className="flex items-center gap-3 border-b border-amber-500/40 bg-amber-500/10 px-6 py-2 text-sm text-amber-200">
      <Icon name="alert" className="h-4 w-4 shrink-0" />
      <span className="min-w-0 flex-1">{text}</span>
      <button
        type="button"
        disabled={retrying}
        onClick={onRetry}
        className="flex shrink-0 items-center gap-1.5 rounded-md border border-amber-500/40 px-3 py-1 text-xs font-semibold text-amber-100 hover:bg-amber-500/20 disabled:opacity-60"
      >
        <Icon name={retrying ? 'loader' : 'refresh'} className={`h-3.5 w-3.5 ${retrying ? 'animate-spin' : ''}`} />
        {retrying ? 'Retrying...' : 'Retry'}
      </button>
    </div>
  );
}

export function ServiceNeeded({ text }: { text: string }) {
  return (
    <p role="note" data-testid="service-needed" className="border-b border-border bg-surface px-6 py-2 text-xs text-slate-400">
      {text}
    </p>
  );
}
