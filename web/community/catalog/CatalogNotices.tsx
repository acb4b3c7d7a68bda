// The strips around the catalogue grid: the AI banner, the Greenlight entry and the empty state.
import { Icon } from '../../frame/ui/Icon';

export function AiBanner({ title, count, onAdjustVibe, onClear }: { title: string; count: number; onAdjustVibe: () => void; onClear: () => void }) {
  return (
    <div className="flex flex-wrap items-center gap-3 rounded-xl border border-indigo-500/40 bg-indigo-500/10 p-4" data-testid="ai-banner">
      <Icon name="sparkles" className="h-5 w-5 text-indigo-300" />
      <div className="min-w-0 flex-1">
        <p className="flex flex-wrap items-center gap-2 font-bold text-white">
          <span data-testid="ai-banner-title">{title}</span>
          <span className="rounded-full bg-indigo-500/30 px-2 py-0.5 text-xs text-indigo-100">{`${count} Results`}</span>
        </p>
        <p className="text-xs text-indigo-200/80">Titles ranked by AI compatibility, gameplay tags, and play session goals.</p>
      </div>
      <button type="button" onClick={onAdjustVibe} className="rounded-lg border border-indigo-400/50 px-3 py-1.5 text-sm text-indigo-100 hover:bg-indigo-500/20">
        Adjust Vibe
      </button>
      <button type="button" onClick={onClear} className="rounded-lg bg-indigo-600 px-3 py-1.5 text-sm font-semibold text-white hover:bg-indigo-500">
        Clear AI Filter
      </button>
    </div>
  );
}

export function GreenlightStrip({ onOpen }: { onOpen: () => void }) {
  return (
    <div className="flex flex-wrap items-center gap-4 rounded-xl border border-emerald-500/30 bg-emerald-500/10 p-4">
      <Icon name="rocket" className="h-6 w-6 text-emerald-300" />
      <div className="min-w-0 flex-1">
        <p className="flex flex-wrap items-center gap-2 font-bold text-white">
          Community Greenlight Arena
          <span className="rounded-full bg-emerald-500/25 px-2 py-0.5 text-xs text-emerald-200">Earn +10 Tovren Bucks</span>
        </p>
        <p className="text-xs text-emerald-100/80">Review in-progress game pitches (v1, v2...), watch gameplay trailers, and vote on what developers build next.</p>
      </div>
      <button type="button" onClick={onOpen} className="rounded-lg bg-emerald-600 px-4 py-2 text-sm font-bold text-white hover:bg-emerald-500">
        Enter Greenlight
      </button>
    </div>
  );
}

export interface EmptyStateProps {
  text: string;
  onClearSearch?: () => void;
  onResetGenre?: () => void;
  onShowAll?: () => void;
}

export function CatalogEmptyState({ text, onClearSearch, onResetGenre, onShowAll }: EmptyStateProps) {
  const button = 'rounded-lg border border-border px-3 py-1.5 text-sm text-slate-200 hover:bg-surfaceHover';
  return (
    <div className="flex flex-col items-center gap-3 rounded-xl border border-dashed border-border p-10 text-center" data-testid="catalog-empty">
      <Icon name="search" className="h-8 w-8 text-slate-600" />
      <h3 className="text-lg font-bold text-white">No matching games found</h3>
      <p className="max-w-md whitespace-pre-wrap text-sm text-slate-400">{text}</p>
      <div className="flex flex-wrap justify-center gap-2">
        {onClearSearch && (
          <button type="button" onClick={onClearSearch} className={button}>
            Clear Search
          </button>
        )}
        {onResetGenre && (
          <button type="button" onClick={onResetGenre} className={button}>
            Reset Genre Filter
          </button>
        )}
        {onShowAll && (
          <button type="button" onClick={onShowAll} className={button}>
            Show All Titles
          </button>
        )}
      </div>
    </div>
  );
}
