// A sentiment digest as the dialog shows it: score and rating, the vote breakdown, the summary,
// what players love and dislike, the requested features with their board buttons, next steps.
import { Icon } from '../../ui/Icon';
import type { RequestedFeature, SentimentDigest } from '../../ai/ai_service';
import { BUTTON, PRIMARY_BUTTON } from '../../ui/buttons';
import { ratingLook } from './digest_rules';

export interface DigestReportProps {
  appName: string;
  digest: SentimentDigest;
  // Feature text → the key of the task made from it.
  created: Record<string, string>;
  creatingRow: number | null;
  onAddToBoard: (index: number, entry: RequestedFeature) => void;
  onReanalyze: () => void;
  onBrainstorm: () => void;
}

const HEADING = 'mb-2 text-xs font-semibold uppercase tracking-wide text-slate-400';
const SEGMENTS = [
  { key: 'positivePercentage', sign: '👍', hover: 'Would Play', bar: 'bg-emerald-500' },
  { key: 'neutralPercentage', sign: '🤔', hover: 'Might Play', bar: 'bg-amber-500' },
  { key: 'negativePercentage', sign: '👎', hover: 'Would Not Play', bar: 'bg-rose-500' },
] as const;

function TextList({ items, marker }: { items: string[]; marker: string }) {
  return (
    <ul className="space-y-1 text-sm text-slate-300">
      {items.map((item, i) => (
        <li key={i} className="flex gap-2 whitespace-pre-wrap">
          <span aria-hidden="true">{marker}</span>
          <span>{item}</span>
        </li>
      ))}
    </ul>
  );
}

export function DigestReport({ appName, digest, created, creatingRow, onAddToBoard, onReanalyze, onBrainstorm }: DigestReportProps) {
  const rating = ratingLook(digest.sentimentRating);
  return (
    <section className="space-y-5" data-testid="sentiment-digest">
      <div className="flex flex-wrap items-center gap-4 rounded-xl border border-slate-800 bg-slate-950/60 p-4">
        <div className="text-center">
          <div className="text-4xl font-black text-white" data-testid="digest-score">
            {digest.overallScore}
          </div>
          <div className="text-xs text-slate-500">/ 100</div>
        </div>
        <div className="min-w-0 flex-1 space-y-1">
          <span className={`inline-block rounded-full border px-2 py-0.5 text-xs font-bold ${rating.tone}`}>{rating.label}</span>
          <p className="text-sm font-semibold text-white">Community Reception: {appName}</p>
          <p className="text-xs text-slate-400">
            {digest.analyzedVotesCount} Community Votes <span aria-hidden="true">·</span> {digest.analyzedFeedbackCount} Playtester Reports
          </p>
        </div>
      </div>

      <div>
        <h3 className={HEADING}>Voting Breakdown</h3>
        <div className="mb-2 flex gap-4 text-sm text-slate-300">
          {SEGMENTS.map((segment) => (
            <span key={segment.key}>
              {segment.sign} {digest[segment.key]}%
            </span>
          ))}
        </div>
        <div className="flex h-2 overflow-hidden rounded-full bg-slate-800">
          {SEGMENTS.map((segment) => (
            <div key={segment.key} className={segment.bar} style={{ width: `${digest[segment.key]}%` }} title={`${segment.hover}: ${digest[segment.key]}%`} />
          ))}
        </div>
      </div>

      <div>
        <h3 className={HEADING}>Executive Summary & Consensus</h3>
        <p className="whitespace-pre-wrap text-sm text-slate-300">{digest.executiveSummary}</p>
      </div>

      <div className="grid gap-4 md:grid-cols-2">
        <div>
          <h3 className={HEADING}>What Players Love</h3>
          <TextList items={digest.strengths} marker="+" />
        </div>
        <div>
          <h3 className={HEADING}>Frictions & Criticisms</h3>
          <TextList items={digest.painPoints} marker="−" />
        </div>
      </div>

      {digest.topRequestedFeatures.length > 0 && (
        <div>
          <h3 className={HEADING}>Top Requested Features (1-Click Kanban Generator)</h3>
          <p className="mb-2 text-xs text-slate-500">Convert feedback directly to engineering tasks</p>
          <ul className="space-y-2">
            {digest.topRequestedFeatures.map((entry, index) => {
              const key = Object.hasOwn(created, entry.feature) ? created[entry.feature] : undefined;
              return (
                <li key={index} className="flex flex-wrap items-center gap-2 rounded-lg border border-slate-800 bg-slate-950/60 p-2" data-testid="requested-feature">
                  <span className="rounded bg-indigo-500/15 px-1.5 py-0.5 text-[11px] font-semibold text-indigo-300">{entry.suggestedCategory || 'feature'}</span>
                  <span className="min-w-0 flex-1 whitespace-pre-wrap text-sm text-slate-200">{entry.feature}</span>
                  <span className="text-[11px] text-slate-500">Demand: {entry.requestCountEstimate}</span>
                  {key !== undefined ? (
                    <span className="text-xs font-semibold text-emerald-300">Task [{key}] Created</span>
                  ) : (
                    <button type="button" className={BUTTON} disabled={creatingRow === index} onClick={() => onAddToBoard(index, entry)}>
                      {creatingRow === index && <Icon name="loader" className="h-3.5 w-3.5" />}
                      Add to Kanban
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
        </div>
      )}

      {digest.recommendedActions.length > 0 && (
        <div>
          <h3 className={HEADING}>Recommended Developer Next Steps</h3>
          <ol className="space-y-1 text-sm text-slate-300">
            {digest.recommendedActions.map((step, i) => (
              <li key={i} className="whitespace-pre-wrap">
                {i + 1}. {step}
              </li>
            ))}
          </ol>
        </div>
      )}

      <div className="flex flex-wrap justify-end gap-2">
        <button type="button" className={BUTTON} onClick={onReanalyze}>
          Re-analyze Feedback
        </button>
        <button type="button" className={PRIMARY_BUTTON} onClick={onBrainstorm}>
          Brainstorm Next Milestone in Copilot →
        </button>
      </div>
    </section>
  );
}
