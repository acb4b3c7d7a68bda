// How much of the build storage quota the stored archives use.
import { Icon } from '../../frame/ui/Icon';
import type { JsonObject } from '../../frame/api/types';
import { BADGE } from '../ui/styles';
import { formatStorageBytes } from '../storage_bytes';
import { storageBar, summaryBytes, type BarColour } from './build_rules';

const BAR_COLOURS: Record<BarColour, string> = { green: 'bg-emerald-500', amber: 'bg-amber-500', red: 'bg-rose-500' };

export function StorageCard({ summary, loading, onRefresh }: { summary: JsonObject | null; loading: boolean; onRefresh: () => void }) {
  const total = summaryBytes(summary);
  const bar = storageBar(total);
  return (
    <div className="rounded-lg border border-border bg-surface p-3" data-testid="storage-card">
      <div className="flex items-center gap-2">
        <Icon name="upload" className="h-4 w-4 text-orange-400" />
        <span className="text-sm font-semibold text-white">Cloudflare R2 Storage</span>
        <span className={`${BADGE} border-orange-500/40 bg-orange-500/10 text-orange-300`}>10 GB Free Tier</span>
        <span className="ml-auto font-mono text-xs text-slate-300" data-testid="storage-used">
          {formatStorageBytes(total)} / 10.00 GB
        </span>
        <button type="button" title="Refresh storage quota" aria-label="Refresh storage quota" disabled={loading} onClick={onRefresh} className="rounded p-1 text-slate-400 hover:bg-surfaceHover hover:text-white disabled:opacity-50">
          <Icon name="refresh" className={`h-3.5 w-3.5 ${loading ? 'animate-spin' : ''}`} />
        </button>
      </div>
      <div className="mt-2 h-2 overflow-hidden rounded-full bg-background">
        <div className={`h-full rounded-full ${BAR_COLOURS[bar.colour]}`} style={{ width: `${bar.widthPercent}%` }} data-testid="storage-bar" data-colour={bar.colour} />
      </div>
      <p className="mt-2 text-[11px] text-slate-500">100% free egress bandwidth. Delete older builds below anytime to reclaim storage under the 10 GB quota.</p>
    </div>
  );
}
