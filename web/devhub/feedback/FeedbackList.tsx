// The left column: the loaded submissions, the status chips, the category choice and the items
// that pass both.
import { useMemo } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import type { FeedbackItem } from '../../frame/api/types';
import { BUTTON, FIELD, PANEL } from '../hub/ui';
import { BADGE_BASE, CATEGORY_FILTERS, STATUS_FILTERS, categoryColour, chipLabel, localDate, passesFilters, spaced, statusColour, type StatusFilter } from './feedback_rules';

// A row before it was drawn: two badges, the title and the submitter's line, and the gap.
const ROW_PX = 84;
const idOf = (item: FeedbackItem) => item.id;

export interface FeedbackListProps {
  items: FeedbackItem[];
  loading: boolean;
  shownId: string | null;
  statusFilter: StatusFilter;
  categoryFilter: string;
  onStatusFilter: (status: StatusFilter) => void;
  onCategoryFilter: (category: string) => void;
  onSelect: (item: FeedbackItem) => void;
  onOpenDigest: () => void;
}

export function FeedbackList(props: FeedbackListProps) {
  const { items, statusFilter, categoryFilter } = props;
  const visible = useMemo(() => items.filter((item) => passesFilters(item, statusFilter, categoryFilter)), [items, statusFilter, categoryFilter]);
  return (
    <aside className={`${PANEL} flex w-full flex-col gap-3 lg:w-80 lg:shrink-0`} data-testid="feedback-list">
      <div className="flex items-center justify-between gap-2">
        <h3 className="flex items-center gap-2 text-sm font-bold text-white">
          Submissions ({props.items.length})
          {props.loading && <Icon name="loader" className="h-3.5 w-3.5 text-slate-400" aria-label="Loading" />}
        </h3>
        <button type="button" className={BUTTON} title="Generate Community Sentiment & Playtest Feedback Digest" onClick={props.onOpenDigest}>
          <Icon name="sparkles" className="h-3.5 w-3.5" />
          AI Digest
        </button>
      </div>

      <div className="flex flex-wrap gap-1" role="group" aria-label="Status filter">
        {STATUS_FILTERS.map((status) => (
          <button
            key={status}
            type="button"
            aria-pressed={props.statusFilter === status}
            onClick={() => props.onStatusFilter(status)}
            className={`rounded-full px-2.5 py-0.5 text-[11px] font-semibold ${props.statusFilter === status ? 'bg-indigo-600 text-white' : 'bg-slate-800 text-slate-400 hover:text-slate-200'}`}
          >
            {chipLabel(status)}
          </button>
        ))}
      </div>

      <select aria-label="Category filter" className={FIELD} value={props.categoryFilter} onChange={(event) => props.onCategoryFilter(event.target.value)}>
        {CATEGORY_FILTERS.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>

      {props.items.length === 0 && !props.loading ? (
        <div className="py-8 text-center">
          <p className="text-sm font-semibold text-slate-300">No playtester feedback yet</p>
          <p className="mt-1 text-xs text-slate-500">When testers submit in-game feedback via Godot or the launcher, it will appear here.</p>
        </div>
      ) : (
        <WindowedColumn
          items={visible}
          keyOf={idOf}
          estimateSize={ROW_PX}
          gap={6}
          testId="feedback-rows"
          renderRow={(item) => (
            <button
              type="button"
              aria-current={item.id === props.shownId}
              onClick={() => props.onSelect(item)}
              className={`w-full rounded-lg border p-2.5 text-left ${item.id === props.shownId ? 'border-indigo-500 bg-indigo-950/40' : 'border-slate-800 bg-slate-950/40 hover:border-slate-600'}`}
            >
              <span className="flex flex-wrap gap-1">
                <span className={`${BADGE_BASE} ${categoryColour(item.category)}`}>{spaced(item.category)}</span>
                <span className={`${BADGE_BASE} ${statusColour(item.status)}`}>{spaced(item.status)}</span>
              </span>
              <span className="mt-1 block truncate text-sm font-semibold text-slate-100">{item.title}</span>
              <span className="mt-0.5 flex justify-between text-[11px] text-slate-500">
                <span>{item.userName || 'Tester'}</span>
                <span>{localDate(item.createdAt)}</span>
              </span>
            </button>
          )}
        />
      )}
    </aside>
  );
}
