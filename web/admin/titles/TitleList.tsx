// The left column of the projects tab: the titles the user may administer.
import type { CatalogApp } from '../../frame/catalog/types';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import { BADGE } from '../ui/styles';
import { listBadge, type ListBadge } from './title_rules';

const BADGE_COLOURS: Record<ListBadge, string> = {
  public: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300',
  'in review': 'border-amber-500/40 bg-amber-500/10 text-amber-300',
  private: 'border-slate-600 bg-slate-800 text-slate-400',
};

// A title's row before it was drawn, and the gap under it.
const TITLE_ROW_PX = 42;
const idOf = (app: CatalogApp) => app.id;

export interface TitleListProps {
  titles: CatalogApp[];
  isAdmin: boolean;
  activeId: string;
  onSelect: (app: CatalogApp) => void;
  onCreate: () => void;
}

export function TitleList({ titles, isAdmin, activeId, onSelect, onCreate }: TitleListProps) {
  return (
    <aside className="w-64 shrink-0 space-y-2">
      <h3 className="text-xs font-bold uppercase tracking-wide text-slate-400">
        {isAdmin ? 'All Games' : 'My Games'} ({titles.length})
      </h3>
      {titles.length === 0 ? (
        <div className="rounded-lg border border-dashed border-border p-4 text-center text-sm text-slate-400">
          <p>You haven&apos;t added any games yet.</p>
          <button type="button" className="mt-2 font-semibold text-blue-300 hover:underline" onClick={onCreate}>
            + Create Your First Game
          </button>
        </div>
      ) : (
        <WindowedColumn
          items={titles}
          keyOf={idOf}
          estimateSize={TITLE_ROW_PX}
          gap={4}
          label="Titles"
          renderRow={(app) => {
            const badge = listBadge(app);
            const active = app.id === activeId;
            return (
              <button
                type="button"
                aria-current={active ? 'true' : undefined}
                data-title-id={app.id}
                onClick={() => onSelect(app)}
                className={`flex w-full items-center gap-2 rounded-lg border px-3 py-2 text-left text-sm ${active ? 'border-primary bg-primary/10 text-white' : 'border-transparent text-slate-300 hover:bg-surfaceHover'}`}
              >
                <span className="min-w-0 flex-1 truncate font-semibold">{app.name}</span>
                <span className={`${BADGE} ${BADGE_COLOURS[badge]}`}>{badge}</span>
              </button>
            );
          }}
        />
      )}
    </aside>
  );
}
