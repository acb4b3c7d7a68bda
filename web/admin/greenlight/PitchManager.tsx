// The Greenlight Pitches tab: the versions of a title's pitch, their votes and feedback, the
// live version's controls, and the sentiment digest. It loads its own data.
import type { CatalogApp } from '../../frame/catalog/types';
import { Icon } from '../../frame/ui/Icon';
import { SentimentDigestModal } from '../../frame/dialogs/digest/SentimentDigestModal';
import { imageSrc } from '../../frame/ui/image_src';
import { cutLongText } from '../../frame/ui/long_text';
import { ExternalLink } from '../ui/ExternalLink';
import { MessageBar } from '../ui/MessageBar';
import { BUTTON, DANGER, INPUT, PRIMARY } from '../ui/styles';
import { PitchCreateDialog } from './PitchCreateDialog';
import { PitchHistory } from './PitchHistory';
import { digestInput, totalVotes } from './pitch_rules';
import { usePitchManager } from './usePitchManager';

export interface PitchManagerProps {
  apps: CatalogApp[];
  initialAppId: string | null;
  onOpenAiAssistant?: (prompt?: string) => void;
}

export function PitchManager({ apps, initialAppId, onOpenAiAssistant }: PitchManagerProps) {
  const manager = usePitchManager(apps, initialAppId);
  const { selected, active, versions, next } = manager;
  const total = totalVotes(versions);
  const digest = digestInput(versions, manager.digestVersion);
  return (
    <div className="space-y-4" data-testid="pitch-manager">
      <header className="flex flex-wrap items-center gap-3">
        <div className="min-w-0 flex-1">
          <h3 className="text-lg font-bold text-white">Greenlight Pitch Versioning & Analytics</h3>
          <p className="text-xs text-slate-400">Publish community pitches, compare version engagement, and analyze player voting feedback</p>
        </div>
        <label className="flex items-center gap-2 text-xs text-slate-400">
          Select Game:
          <select className={`${INPUT} w-auto`} value={manager.selectedId} onChange={(event) => manager.select(event.target.value)}>
            {apps.length === 0 && <option value="">No owned titles found</option>}
            {apps.map((app) => (
              <option key={app.id} value={app.id}>
                {app.name}
              </option>
            ))}
          </select>
        </label>
        {selected && (
          <button type="button" className={BUTTON} title="Analyze player sentiment and feature requests with Orvel Copilot" onClick={() => manager.openDigest(null)}>
            <Icon name="sparkles" className="h-3.5 w-3.5" />
            AI Sentiment Digest
          </button>
        )}
        <button type="button" className={BUTTON} title="Reload Pitches" aria-label="Reload Pitches" disabled={manager.loading || !selected} onClick={manager.reload}>
          <Icon name="refresh" className={`h-3.5 w-3.5 ${manager.loading ? 'animate-spin' : ''}`} />
        </button>
      </header>
      {manager.message && <MessageBar message={manager.message} onDismiss={manager.dismissMessage} testId="pitch-message" />}

      {!selected ? (
        <section className="rounded-xl border border-dashed border-border p-8 text-center">
          <p className="font-semibold text-white">No Owned Titles for Greenlight Pitches</p>
          <p className="mt-1 text-sm text-slate-400">Users can only create and manage Greenlight pitches for games they own. You do not currently own any games on the platform.</p>
          <p className="mt-1 text-sm text-slate-400">Go to Title Studio and click &quot;+ Add New Game&quot; to register your own game, upload builds, and pitch your game to the community!</p>
        </section>
      ) : (
        <>
          <section className="flex flex-wrap items-center gap-3 rounded-xl border border-border bg-background/60 p-4">
            {imageSrc(selected.iconUrl) ? <img src={imageSrc(selected.iconUrl)} alt="" className="h-12 w-12 rounded-lg object-cover" /> : <span className="flex h-12 w-12 items-center justify-center rounded-lg bg-surfaceHover"><Icon name="gamepad" /></span>}
            <div className="min-w-0 flex-1">
              <div className="flex flex-wrap items-center gap-2">
                <span className="font-bold text-white">{selected.name}</span>
                {active ? (
                  <span className="flex items-center gap-1 rounded-full bg-emerald-500/15 px-2 py-0.5 text-[11px] font-bold text-emerald-300">
                    <span className="h-2 w-2 animate-pulse rounded-full bg-emerald-400" />
                    {`Live on Greenlight (v${active.pitch.versionNumber ?? ''})`}
                  </span>
                ) : (
                  <span className="rounded-full bg-slate-500/15 px-2 py-0.5 text-[11px] font-bold text-slate-300">Greenlight Inactive</span>
                )}
              </div>
              <p className="text-xs text-slate-400">{`${versions.length} pitch iterations recorded • ${total} total votes across all versions`}</p>
            </div>
            <button type="button" className={PRIMARY} onClick={manager.openCreate}>
              <Icon name="plus" className="h-4 w-4" />
              {`Create Pitch Iteration (v${next})`}
            </button>
          </section>

          <section className="rounded-xl border border-border bg-background/60 p-4" data-testid="active-pitch">
            {active ? (
              <div className="space-y-2">
                <div className="flex flex-wrap items-center gap-2">
                  <h4 className="font-bold text-white">{`Active Pitch: "${active.pitch.title}"`}</h4>
                  <span className="text-xs text-slate-400">{`v${active.pitch.versionNumber ?? ''}`}</span>
                </div>
                {active.pitch.summary && <p className="line-clamp-2 text-sm text-slate-300">{cutLongText(active.pitch.summary).shown}</p>}
                <div className="flex flex-wrap items-center gap-3 text-xs text-slate-400">
                  <span>{`🔥 ${active.totalVotes ?? 0} Votes Recorded`}</span>
                  {typeof active.pitch.createdAt === 'string' && <span>{`Published ${new Date(active.pitch.createdAt).toLocaleDateString()}`}</span>}
                  {active.pitch.trailerUrl && (
                    <ExternalLink url={active.pitch.trailerUrl} className="text-primary">
                      Trailer URL
                    </ExternalLink>
                  )}
                </div>
                <div className="flex flex-wrap gap-2">
                  <button type="button" className={BUTTON} title="Analyze community sentiment for active pitch" onClick={() => manager.openDigest(active.pitch)}>
                    Sentiment Digest
                  </button>
                  <button type="button" className={DANGER} onClick={() => void manager.changeStatus(active.pitch.id, 'archived')}>
                    Archive Pitch (Take Offline)
                  </button>
                </div>
              </div>
            ) : (
              <p className="text-sm text-slate-400">This game currently has no active pitch visible to playtesters in the Greenlight Arena. Create a pitch to enable community voting.</p>
            )}
          </section>

          <PitchHistory manager={manager} total={total} />
        </>
      )}

      {manager.createOpen && <PitchCreateDialog manager={manager} />}
      {selected && manager.digestOpen && (
        <SentimentDigestModal isOpen app={selected} pitchTitle={digest.pitchTitle} votes={digest.votes} onClose={manager.closeDigest} onOpenAiAssistant={onOpenAiAssistant} />
      )}
    </div>
  );
}
