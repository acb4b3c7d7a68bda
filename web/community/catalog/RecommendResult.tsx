// An answer of the recommendation dialog: the rationale, the top-pick card, further picks and
// follow-up questions. Model output is shown as text.
import type { GameRecommendationSet } from '../../frame/ai/ai_recommend';
import type { CatalogApp } from '../../frame/catalog/types';
import { BucksIcon } from '../../frame/people/BucksIcon';
import { Icon } from '../../frame/ui/Icon';
import { imageSrc } from '../../frame/ui/image_src';
import { bountyOf, furtherFooter, recommendationView } from './recommend_rules';

export interface RecommendResultProps {
  result: GameRecommendationSet;
  apps: CatalogApp[];
  onOpenTitle: (appId: string) => void;
  onToggleFollow: (appId: string) => void;
  onAsk: (question: string) => void;
}

export function RecommendResult({ result, apps, onOpenTitle, onToggleFollow, onAsk }: RecommendResultProps) {
  const { topTitle, topRecommendation, further } = recommendationView(result, apps);
  return (
    <div className="space-y-4">
      <p className="whitespace-pre-wrap rounded-lg border border-indigo-500/30 bg-indigo-500/10 p-3 text-sm text-indigo-100">{result.summaryRationale}</p>

      {topTitle && topRecommendation && (
        <article className="overflow-hidden rounded-xl border border-amber-500/40 bg-surface" data-testid="top-pick">
          <div className="relative h-36 bg-background">
            {imageSrc(topTitle.bannerUrl) ? (
              <img src={imageSrc(topTitle.bannerUrl)} alt="" className="h-full w-full object-cover" />
            ) : (
              <div className="flex h-full items-center justify-center">
                <Icon name="gamepad" className="h-10 w-10 text-slate-600" />
              </div>
            )}
            <div className="absolute left-3 top-3 flex flex-wrap gap-2">
              <span className="rounded-full bg-amber-500 px-2 py-0.5 text-xs font-bold text-black">Top Match #1</span>
              {bountyOf(topTitle) > 0 && (
                <span className="flex items-center gap-1 rounded-full bg-black/70 px-2 py-0.5 text-xs font-bold text-amber-300">
                  <BucksIcon className="h-3.5 w-3.5" />
                  {`+${bountyOf(topTitle)} Bounty`}
                </span>
              )}
              <span className="rounded-full bg-black/70 px-2 py-0.5 text-xs font-bold text-emerald-300">{`${topRecommendation.matchScore}% Compatibility`}</span>
            </div>
            <button
              type="button"
              title={topTitle.isFollowed ? 'Unfollow' : 'Follow'}
              aria-label={topTitle.isFollowed ? 'Unfollow' : 'Follow'}
              onClick={() => onToggleFollow(topTitle.id)}
              className="absolute right-3 top-3 rounded-full bg-black/60 p-1.5 text-amber-300 hover:bg-black/80"
            >
              <Icon name="star" filled={topTitle.isFollowed === true} className="h-4 w-4" />
            </button>
          </div>
          <div className="space-y-3 p-4">
            <div>
              <h3 className="flex flex-wrap items-center gap-2 text-lg font-bold text-white">
                {topTitle.name}
                {topTitle.developmentConfig?.engine && <span className="rounded bg-background px-2 py-0.5 text-xs uppercase text-slate-400">{topTitle.developmentConfig.engine}</span>}
              </h3>
              {topTitle.tagline && <p className="text-sm text-slate-400">{topTitle.tagline}</p>}
            </div>
            <div>
              <p className="text-xs font-bold uppercase tracking-wide text-amber-300">Why Orvel Picked This For You</p>
              <p className="mt-1 whitespace-pre-wrap text-sm text-slate-200">{topRecommendation.headlineReason}</p>
            </div>
            <div>
              <p className="text-xs font-bold uppercase tracking-wide text-slate-400">Key Highlights</p>
              <ul className="mt-1 list-disc space-y-0.5 pl-5 text-sm text-slate-200">
                {topRecommendation.keyHighlights.map((highlight, i) => (
                  <li key={`${i}-${highlight}`}>{highlight}</li>
                ))}
              </ul>
            </div>
            <div>
              <p className="text-xs font-bold uppercase tracking-wide text-slate-400">Suggested Playstyle</p>
              <p className="mt-1 text-sm text-slate-200">{topRecommendation.suggestedPlayStyle}</p>
            </div>
            <div className="flex flex-wrap gap-1.5">
              {(Array.isArray(topTitle.tags) ? topTitle.tags : []).map((tag, i) => (
                <span key={`${i}-${tag}`} className="rounded bg-background px-2 py-0.5 text-xs text-slate-300">
                  {tag}
                </span>
              ))}
            </div>
            <button type="button" onClick={() => onOpenTitle(topTitle.id)} className="w-full rounded-lg bg-primary py-2 text-sm font-bold text-white hover:bg-primary-hover">
              Play / View Details
            </button>
          </div>
        </article>
      )}

      {further.length > 0 && (
        <div>
          <h4 className="mb-2 text-sm font-bold text-slate-200">{`Also Great for Your Session (${further.length})`}</h4>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
            {further.map((entry, i) => {
              const app = apps.find((title) => title.id === entry.appId);
              if (!app) return null;
              const footer = furtherFooter(app);
              return (
                <button
                  key={`${i}-${entry.appId}`}
                  type="button"
                  data-testid="further-pick"
                  onClick={() => onOpenTitle(app.id)}
                  className="flex flex-col gap-1 rounded-xl border border-border bg-surface p-3 text-left hover:bg-surfaceHover"
                >
                  <span className="flex w-full items-center justify-between gap-2">
                    <span className="font-semibold text-white">{app.name}</span>
                    <span className="text-xs font-bold text-emerald-300">{`${entry.matchScore}% Match`}</span>
                  </span>
                  <span className="line-clamp-2 text-xs text-slate-400">{entry.headlineReason}</span>
                  <span className="mt-1 flex w-full items-center justify-between text-xs text-slate-400">
                    {'bounty' in footer ? (
                      <span className="flex items-center gap-1 text-amber-300">
                        <BucksIcon className="h-3.5 w-3.5" />
                        {`+${footer.bounty}`}
                      </span>
                    ) : (
                      <span>{footer.label}</span>
                    )}
                    <span className="text-primary">Details</span>
                  </span>
                </button>
              );
            })}
          </div>
        </div>
      )}

      {result.suggestedFollowUpQuestions.length > 0 && (
        <div>
          <h4 className="mb-2 text-sm font-bold text-slate-200">Follow-Up Recommendations</h4>
          <div className="flex flex-wrap gap-2">
            {result.suggestedFollowUpQuestions.map((question, i) => (
              <button key={`${i}-${question}`} type="button" onClick={() => onAsk(question)} className="rounded-full border border-border px-3 py-1 text-xs text-slate-200 hover:bg-surfaceHover">
                {question}
              </button>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
