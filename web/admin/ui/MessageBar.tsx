// A success or error line with its icon and, when given, a button that removes it.
import { Icon } from '../../frame/ui/Icon';

export function MessageBar({ message, onDismiss, testId }: { message: { text: string; type: 'success' | 'error' }; onDismiss?: () => void; testId?: string }) {
  const success = message.type === 'success';
  return (
    <div
      role={success ? 'status' : 'alert'}
      data-testid={testId}
      className={`flex items-center gap-2 rounded-lg border px-3 py-2 text-sm ${success ? 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300' : 'border-rose-500/40 bg-rose-500/10 text-rose-300'}`}
    >
      <Icon name={success ? 'check' : 'alert'} className="h-4 w-4 shrink-0" />
      <span className="flex-1">{message.text}</span>
      {onDismiss && (
        <button type="button" aria-label="Dismiss message" className="rounded p-0.5 hover:bg-white/10" onClick={onDismiss}>
          <Icon name="x" className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
}
