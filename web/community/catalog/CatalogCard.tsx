// One title in the catalogue grid: its playtest need or approval, reward, taste match, AI match
// and tags. A click anywhere but the star opens the title.
import { memo } from 'react';
import type { SemanticMatch } from '../../frame/ai/ai_recommend';
import type { CatalogApp } from '../../frame/catalog/types';
import { BucksIcon } from '../../frame/people/BucksIcon';
import { Icon } from '../../frame/ui/Icon';
import { imageSrc } from '../../frame/ui/image_src';
import { cardReward, cardRewardTooltip, shownScoutBonus, testerQuota } from './catalog_rules';
import type { NextFestMatch, TasteWeights } from './proof_of_play';

export interface CatalogCardProps {
  app: CatalogApp;
  match: NextFestMatch;
  weights: TasteWeights;
  aiMatch: SemanticMatch | undefined;
  onSelectApp: (appId: string) => void;
  onToggleFollow: (appId: string) => void;
}

export const CatalogCard = memo(function CatalogCard({ app, match, weights, aiMatch, onSelectApp, onToggleFollow }: CatalogCardProps) {
  const { pop } = match;
  const quota = testerQuota(pop);
  const sessions = pop.verifiedSessions ?? 0;
  const approval = `${pop.wouldPlayPercent ?? 0}% Would Play`;
  const reward = cardReward(app, pop);
  const banner = imageSrc(app.bannerUrl);
  const icon = imageSrc(app.iconUrl);
  const tags = Array.isArray(app.tags) ? app.tags : [];
  const engine = app.developmentConfig?.engine;
  const dev = app.userAccessLevel === 'admin' || app.userAccessLevel === 'developer';
  return (
    <article
      data-testid="catalog-card"
      data-app-id={app.id}
      onClick={() => onSelectApp(app.id)}
      className="group flex cursor-pointer flex-col overflow-hidden rounded-xl border border-border bg-surface transition hover:border-primary/60"
    >
      <div className="relative h-36 bg-background">
        {/* A new element for another picture: an image whose address changes goes on showing the
            old one until the new one has loaded, and the card may now show another title. */}
        {banner ? (
          <img key={banner} src={banner} alt="" className="h-full w-full object-cover" />
        ) : (
          <div className="flex h-full items-center justify-center">
            <Icon name="gamepad" className="h-10 w-10 text-slate-600" />
          </div>
        )}
        <div className="absolute left-2 top-2 flex flex-wrap gap-1.5">
          {pop.needsTesters ? (
            <span
              className="rounded-full bg-cyan-500/90 px-2 py-0.5 text-xs font-bold text-black"
              title={`Needs Playtesters (${sessions}/${quota} sessions) • Test this build to help it graduate and earn +${shownScoutBonus(pop)} Scout Bonus Bucks`}
            >
              {`Needs Testers (${sessions}/${quota})`}
            </span>
          ) : (
            <span className="rounded-full bg-emerald-500/90 px-2 py-0.5 text-xs font-bold text-black" title={`${approval} approval rate across ${sessions} verified sessions`}>
              {approval}
            </span>
          )}
          {match.hasTasteMatch && (
            <span className="rounded-full bg-fuchsia-500/90 px-2 py-0.5 text-xs font-bold text-white" title={`Matches genres you follow: ${match.matchingTags.join(', ')}`}>
              For You
            </span>
          )}
        </div>
        <div className="absolute right-2 top-2 flex items-center gap-1.5">
          {reward !== null && (
            <span className="flex items-center gap-1 rounded-full bg-black/70 px-2 py-0.5 text-xs font-bold text-amber-300" title={cardRewardTooltip(pop)} data-testid="reward-chip">
              <BucksIcon className="h-3.5 w-3.5" />
              {`+${reward}`}
            </span>
          )}
          <button
            type="button"
            title={app.isFollowed ? 'Unfollow' : 'Follow'}
            aria-label={app.isFollowed ? 'Unfollow' : 'Follow'}
            onClick={(event) => {
              event.stopPropagation();
              onToggleFollow(app.id);
            }}
            className="rounded-full bg-black/60 p-1.5 text-amber-300 hover:bg-black/80"
          >
            <Icon name="star" filled={app.isFollowed === true} className="h-4 w-4" />
          </button>
        </div>
        {engine && <span className="absolute bottom-2 left-2 rounded bg-black/70 px-2 py-0.5 text-[11px] uppercase text-slate-300">{engine}</span>}
      </div>

      <div className="flex flex-1 flex-col gap-2 p-3">
        <div className="flex items-center gap-2">
          {icon && <img key={icon} src={icon} alt="" className="h-8 w-8 rounded-lg object-cover" />}
          <div className="min-w-0">
            <h3 className="truncate font-bold text-white">{app.name}</h3>
            {app.tagline && <p className="line-clamp-2 text-xs text-slate-400">{app.tagline}</p>}
          </div>
        </div>
        <div className="flex items-center justify-between rounded-lg bg-background px-2 py-1 text-xs">
          <span className="text-slate-400">{pop.needsTesters ? `Scout Queue (${quota - sessions} testers needed)` : 'Verified Quality Rate'}</span>
          <span className="font-semibold text-emerald-300">{approval}</span>
        </div>
        {aiMatch && (
          <div className="rounded-lg border border-indigo-500/30 bg-indigo-500/10 px-2 py-1 text-xs" data-testid="ai-match">
            <span className="font-bold text-indigo-200">AI Match </span>
            <span className="font-bold text-white">{`${aiMatch.matchScore}%`}</span>
            <p className="truncate text-indigo-100/80">{`"${aiMatch.reason}"`}</p>
          </div>
        )}
        <div className="flex flex-wrap gap-1">
          {tags.slice(0, 3).map((tag, i) => (
            <span
              key={`${i}-${tag}`}
              data-taste={weights.has(String(tag).toLowerCase()) ? 'match' : undefined}
              className={`rounded px-1.5 py-0.5 text-[11px] ${weights.has(String(tag).toLowerCase()) ? 'bg-fuchsia-500/20 text-fuchsia-200' : 'bg-background text-slate-400'}`}
            >
              {tag}
            </span>
          ))}
          {tags.length > 3 && <span className="rounded bg-background px-1.5 py-0.5 text-[11px] text-slate-500">{`+${tags.length - 3}`}</span>}
        </div>
        {app.greenlightPitch && <p className="text-xs text-emerald-300">{`In Greenlight (${app.greenlightPitch.voteCount ?? 0} votes)`}</p>}
        <div className="mt-auto flex items-center justify-between pt-1 text-xs">
          <span className={`rounded px-1.5 py-0.5 font-bold ${dev ? 'bg-dev/20 text-violet-300' : 'bg-primary/15 text-primary'}`}>{dev ? 'DEV' : 'PLAYTEST'}</span>
          <button type="button" className="font-semibold text-primary group-hover:underline">
            View Game
          </button>
        </div>
      </div>
    </article>
  );
});
