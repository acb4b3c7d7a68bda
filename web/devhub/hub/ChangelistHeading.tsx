// The heading row of a changelist panel: count, spinner, AI summary and refresh.
import { Icon } from '../../frame/ui/Icon';
import { BUTTON } from './ui';

export function ChangelistHeading({
  title,
  count,
  loading,
  onSummary,
  onRefresh,
  refreshDisabled,
}: {
  title: string;
  count: number;
  loading: boolean;
  onSummary?: () => void;
  onRefresh: () => void;
  refreshDisabled: boolean;
}) {
  return (
    <div className="mb-3 flex items-center justify-between gap-2">
      <h3 className="flex items-center gap-2 text-sm font-bold text-white">
        {title}
        {count > 0 ? `(${count})` : ''}
        {loading && <Icon name="loader" className="h-3.5 w-3.5" />}
      </h3>
      <span className="flex gap-2">
        {onSummary && (
          <button type="button" className={BUTTON} title="Summarize commits with Orvel Copilot" onClick={onSummary}>
            <Icon name="sparkles" className="h-3.5 w-3.5" /> AI Summary
          </button>
        )}
        <button type="button" className={BUTTON} disabled={refreshDisabled} onClick={onRefresh}>
          <Icon name="refresh" className="h-3.5 w-3.5" /> Refresh
        </button>
      </span>
    </div>
  );
}
