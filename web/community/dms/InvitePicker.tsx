// The composer's list of titles to invite the conversation to.
import { Icon } from '../../frame/ui/Icon';
import type { AppLocalState } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';

export interface InvitePickerProps {
  apps: CatalogApp[];
  appStates: Record<string, AppLocalState>;
  onPick: (app: CatalogApp) => void;
  onClose: () => void;
}

export function InvitePicker({ apps, appStates, onPick, onClose }: InvitePickerProps) {
  return (
    <div className="mb-2 max-h-72 overflow-y-auto rounded-xl border border-slate-700 bg-slate-900 p-2 shadow-xl" data-testid="invite-picker">
      <div className="mb-1 flex items-center justify-between px-1">
        <span className="text-xs font-bold uppercase tracking-wide text-slate-300">Invite to Game</span>
        <button type="button" title="Close" aria-label="Close" onClick={onClose} className="rounded p-1 text-slate-400 hover:bg-slate-800 hover:text-white">
          <Icon name="x" className="h-3.5 w-3.5" />
        </button>
      </div>
      {apps.length === 0 ? (
        <p className="px-1 py-2 text-xs text-slate-500">No games available in launcher.</p>
      ) : (
        apps.map((app) => {
          const installed = Boolean(appStates[app.id]?.installedVersion);
          return (
            <button key={app.id} type="button" onClick={() => onPick(app)} className="flex w-full items-center justify-between gap-2 rounded-lg px-2 py-1.5 text-left hover:bg-slate-800">
              <span className="min-w-0">
                <span className="block truncate text-sm text-white">{app.name}</span>
                <span className="block truncate text-[11px] text-slate-500">{app.tagline || app.description || 'Play together'}</span>
              </span>
              <span className={`shrink-0 rounded px-1.5 py-0.5 text-[10px] font-bold ${installed ? 'bg-emerald-500/20 text-emerald-300' : 'bg-slate-800 text-slate-400'}`}>{installed ? 'Installed' : 'Available'}</span>
            </button>
          );
        })
      )}
    </div>
  );
}
