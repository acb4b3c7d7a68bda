// One row per title with its three access buttons; an administrator's role overrides them all.
import type { CatalogApp } from '../../frame/catalog/types';
import { imageSrc } from '../../frame/ui/image_src';
import { Icon } from '../../frame/ui/Icon';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import { MATRIX_BUTTONS, matrixLevel, type AccessMap } from './team_rules';

// A title's row before it was drawn, and the gap under it.
const ACCESS_ROW_PX = 60;
const appKey = (app: CatalogApp) => app.id;

export function AccessMatrix({ apps, accessMap, editedRole, onSet }: { apps: CatalogApp[]; accessMap: AccessMap; editedRole: string; onSet: (appId: string, level: string) => void }) {
  return (
    <section className="rounded-xl border border-border bg-background/60 p-4">
      <div className="flex flex-wrap items-center gap-2">
        <h4 className="text-sm font-bold text-white">Project Access & Roles Matrix</h4>
        {editedRole === 'admin' && (
          <span className="rounded-full border border-rose-500/40 bg-rose-500/15 px-2 py-0.5 text-[10px] font-bold text-rose-300">Orvel Manager override: full access to all</span>
        )}
      </div>
      <p className="mt-1 text-xs text-slate-400">Assign what level of access this user has to each game project in the studio.</p>
      <WindowedColumn
        className="mt-3"
        items={apps}
        keyOf={appKey}
        estimateSize={ACCESS_ROW_PX}
        gap={8}
        renderRow={(app) => {
          const level = matrixLevel(accessMap, app.id, editedRole);
          const icon = imageSrc(app.iconUrl);
          return (
            <div className="flex items-center gap-3 rounded-lg border border-border p-2" data-testid={`access-row-${app.id}`}>
              {icon ? <img src={icon} alt="" className="h-8 w-8 rounded object-cover" /> : <span className="flex h-8 w-8 items-center justify-center rounded bg-surfaceHover"><Icon name="gamepad" className="h-4 w-4" /></span>}
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-semibold text-white">{app.name}</p>
                <p className="truncate text-xs text-slate-400">{app.tagline}</p>
              </div>
              <div className="flex gap-1" role="group" aria-label={`Access to ${app.name}`}>
                {MATRIX_BUTTONS.map((button) => {
                  const lit = button.litFor.includes(level);
                  return (
                    <button
                      key={button.level}
                      type="button"
                      title={button.tooltip}
                      aria-pressed={lit}
                      onClick={() => onSet(app.id, button.level)}
                      className={`rounded-md border px-2 py-1 text-[11px] font-semibold ${lit ? 'border-primary bg-primary/20 text-white' : 'border-border text-slate-400 hover:text-white'}`}
                    >
                      {button.label}
                    </button>
                  );
                })}
              </div>
            </div>
          );
        }}
      />
    </section>
  );
}
