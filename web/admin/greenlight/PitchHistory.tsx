// Every version of the pitch with its votes, share and players' written feedback.
import type { PitchVersionEntry } from '../../frame/api/admin';
import type { PitchVote } from '../../frame/api/types';
import { cutLongText } from '../../frame/ui/long_text';
import { LongText } from '../../frame/ui/LongText';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import { BADGE, BUTTON } from '../ui/styles';
import { CHOICE_LOOKS, pitchStatusClasses, voteShare } from './pitch_rules';
import type { PitchManagerState } from './usePitchManager';

// A version's row and a vote's before they were drawn, each with the gap under it.
const VERSION_ROW_PX = 150;
const VOTE_ROW_PX = 64;
const versionKey = (entry: PitchVersionEntry) => entry.pitch.id;
const voteKey = (vote: PitchVote) => vote.id;

export function PitchHistory({ manager, total }: { manager: PitchManagerState; total: number }) {
  const { versions } = manager;
  return (
    <section className="rounded-xl border border-border bg-background/60 p-4" data-testid="pitch-history">
      <h3 className="text-sm font-bold text-white">Pitch Version History & Comparison</h3>
      <p className="text-xs text-slate-400">Comparing version performance & feedback</p>
      {manager.loading ? (
        <p className="py-8 text-center text-sm text-slate-400">Loading pitch analytics...</p>
      ) : versions.length === 0 ? (
        <div className="py-8 text-center">
          <p className="font-semibold text-slate-300">No pitch iterations created yet</p>
          <p className="mt-1 text-xs text-slate-400">Click &quot;Create Pitch Iteration&quot; above to launch your first public proposal on Greenlight.</p>
        </div>
      ) : (
        <WindowedColumn className="mt-3" items={versions} keyOf={versionKey} estimateSize={VERSION_ROW_PX} gap={12} renderRow={(entry) => <VersionRow entry={entry} total={total} manager={manager} />} />
      )}
    </section>
  );
}

function VersionRow({ entry, total, manager }: { entry: PitchVersionEntry; total: number; manager: PitchManagerState }) {
  const { pitch } = entry;
  const isActive = pitch.status === 'active';
  const share = voteShare(entry.totalVotes, total);
  const votes = entry.recentVotes ?? [];
  return (
    <div className={`rounded-lg border p-3 ${isActive ? 'border-emerald-500/60' : 'border-border'}`} data-testid={`pitch-version-${pitch.versionNumber}`}>
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-semibold text-white">{pitch.title}</span>
        <span className="text-xs text-slate-400">{`v${pitch.versionNumber ?? ''}`}</span>
        <span className={`${BADGE} ${pitchStatusClasses(pitch.status)}`}>{(pitch.status ?? '').toUpperCase()}</span>
      </div>
      {pitch.summary && <p className="mt-1 line-clamp-2 text-sm text-slate-300">{cutLongText(pitch.summary).shown}</p>}
      <div className="mt-2 flex items-center gap-3 text-xs text-slate-400">
        <span>{`${entry.totalVotes ?? 0} Votes`}</span>
        <span>{`${share}% share`}</span>
        <div className="h-1.5 flex-1 rounded-full bg-surfaceHover">
          <div className={`h-1.5 rounded-full ${isActive ? 'bg-emerald-500' : 'bg-slate-500'}`} style={{ width: `${share}%` }} />
        </div>
      </div>
      <div className="mt-2 flex flex-wrap gap-2">
        {!isActive && (
          <button type="button" className={BUTTON} onClick={() => void manager.changeStatus(pitch.id, 'active')}>
            Make Active
          </button>
        )}
        <button type="button" className={BUTTON} title="Generate AI Community Sentiment Digest for this version" onClick={() => manager.openDigest(pitch)}>
          Digest
        </button>
        <button type="button" className={BUTTON} aria-expanded={Boolean(manager.expanded[pitch.id])} onClick={() => manager.toggleFeedback(pitch.id)}>
          {`Feedback (${votes.length})`}
        </button>
      </div>
      {manager.expanded[pitch.id] && (
        <div className="mt-3 rounded-lg bg-background p-3">
          <div className="flex items-center justify-between text-xs">
            <span className="font-semibold text-slate-200">{`Playtester Feedback on Version ${pitch.versionNumber ?? ''}`}</span>
            <span className="text-slate-400">{`${votes.length} Comments Logged`}</span>
          </div>
          {votes.length === 0 ? (
            <p className="mt-2 text-xs text-slate-400">No written feedback comments left on this version yet.</p>
          ) : (
            <div className="mt-2 max-h-64 overflow-y-auto">
              <WindowedColumn
                items={votes}
                keyOf={voteKey}
                estimateSize={VOTE_ROW_PX}
                gap={8}
                renderRow={(vote) => {
                  const look = CHOICE_LOOKS[vote.choice];
                  return (
                    <div className="rounded border border-border p-2 text-xs">
                      <div className="flex flex-wrap items-center gap-2">
                        <span className="font-semibold text-white">{vote.userDisplayName || 'Anonymous Playtester'}</span>
                        {look && <span className={`${BADGE} ${look.classes}`}>{look.label}</span>}
                        {vote.createdAt && <span className="text-slate-500">{new Date(vote.createdAt).toLocaleDateString()}</span>}
                      </div>
                      {vote.feedbackText ? (
                        <p className="mt-1 whitespace-pre-wrap text-slate-300">
                          &quot;
                          <LongText as="span" text={vote.feedbackText} />
                          &quot;
                        </p>
                      ) : (
                        <p className="mt-1 whitespace-pre-wrap text-slate-300">Voted without comment.</p>
                      )}
                    </div>
                  );
                }}
              />
            </div>
          )}
        </div>
      )}
    </div>
  );
}
