// The Feedback & Ideas tab: every player's feedback, filtered, with one item in detail.
import { useMemo } from 'react';
import type { FeedbackItem } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { Icon } from '../../frame/ui/Icon';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import type { TeamTabState } from '../team/useTeamTab';
import { BADGE, INPUT } from '../ui/styles';
import { FeedbackDetail } from './FeedbackDetail';
import { FEEDBACK_CATEGORIES, FEEDBACK_STATUSES, categoryClasses, filterFeedback, spaced, statusClasses, titleCase } from './feedback_rules';
import type { FeedbackTabState } from './useFeedbackTab';

export interface FeedbackTabProps {
  feedback: FeedbackTabState;
  apps: CatalogApp[];
  // Bounties update the author's balance in the team's account list.
  team: TeamTabState;
}

// A row before it was drawn: the badges, the title, the game and author's line, and the gap.
const ROW_PX = 70;
const idOf = (item: FeedbackItem) => item.id;

const STATUS_CHIPS = ['all', ...FEEDBACK_STATUSES.map((status) => status.value)];

export function FeedbackTab({ feedback, apps, team }: FeedbackTabProps) {
  const { items, filters } = feedback;
  const shown = useMemo(() => filterFeedback(items, filters), [items, filters]);
  const names = useMemo(() => new Map(apps.map((app) => [app.id, app.name])), [apps]);
  const item = feedback.selected;
  return (
    <div className="grid gap-4 lg:grid-cols-[22rem_1fr]" data-testid="feedback-tab">
      <section className="space-y-3 rounded-xl border border-border bg-background/60 p-3">
        <h3 className="flex items-center gap-2 text-sm font-bold text-white">
          {`Feedback & Ideas (${feedback.items.length})`}
          {feedback.loading && <Icon name="loader" className="h-4 w-4 animate-spin text-slate-400" />}
        </h3>
        <div className="flex flex-wrap gap-1" role="group" aria-label="Status filter">
          {STATUS_CHIPS.map((status) => (
            <button
              key={status}
              type="button"
              aria-pressed={feedback.filters.status === status}
              onClick={() => feedback.setFilter({ status })}
              className={`rounded-full border px-2 py-0.5 text-[11px] font-semibold ${feedback.filters.status === status ? 'border-primary bg-primary/20 text-white' : 'border-border text-slate-400 hover:text-white'}`}
            >
              {titleCase(spaced(status))}
            </button>
          ))}
        </div>
        <div className="grid grid-cols-2 gap-2">
          <select aria-label="Game filter" className={INPUT} value={feedback.filters.appId} onChange={(event) => feedback.setFilter({ appId: event.target.value })}>
            <option value="all">All Games</option>
            {apps.map((app) => (
              <option key={app.id} value={app.id}>
                {app.name}
              </option>
            ))}
          </select>
          <select aria-label="Category filter" className={INPUT} value={feedback.filters.category} onChange={(event) => feedback.setFilter({ category: event.target.value })}>
            {FEEDBACK_CATEGORIES.map((category) => (
              <option key={category.value} value={category.value}>
                {category.label}
              </option>
            ))}
          </select>
        </div>
        {feedback.items.length === 0 && !feedback.loading && <p className="py-6 text-center text-sm text-slate-400">No feedback or suggestions submitted yet.</p>}
        <WindowedColumn
          items={shown}
          keyOf={idOf}
          estimateSize={ROW_PX}
          gap={4}
          testId="feedback-list"
          renderRow={(entry) => (
            <button
              type="button"
              aria-current={entry.id === feedback.selectedId}
              onClick={() => feedback.select(entry)}
              className={`w-full rounded-lg p-2 text-left ${entry.id === feedback.selectedId ? 'bg-primary/15 ring-1 ring-primary/50' : 'hover:bg-surfaceHover'}`}
            >
              <span className="flex flex-wrap gap-1">
                <span className={`${BADGE} ${categoryClasses(entry.category)}`}>{spaced(entry.category)}</span>
                <span className={`${BADGE} ${statusClasses(entry.status)}`}>{spaced(entry.status)}</span>
              </span>
              <span className="mt-1 block truncate text-sm font-semibold text-white">{entry.title}</span>
              <span className="block truncate text-xs text-slate-400">{`${(entry.appId ? names.get(entry.appId) : undefined) ?? 'General'} • ${entry.userName || 'Anonymous'}`}</span>
            </button>
          )}
        />
      </section>
      {item ? (
        <FeedbackDetail item={item} feedback={feedback} apps={apps} onBalance={team.setBalance} />
      ) : (
        <section className="flex min-h-[16rem] items-center justify-center rounded-xl border border-dashed border-border p-6 text-sm text-slate-400">Select a feedback submission to inspect details.</section>
      )}
    </div>
  );
}
