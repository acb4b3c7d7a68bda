// The catalogue's featured title: the best Next Fest match, with its playtest need and taste match.
import { memo } from 'react';
import type { CatalogApp } from '../../frame/catalog/types';
import { imageSrc } from '../../frame/ui/image_src';
import { approvalBadgeText } from './catalog_rules';
import type { NextFestMatch } from './proof_of_play';

export interface FeaturedTitleProps {
  app: CatalogApp;
  match: NextFestMatch;
  onSelectApp: (appId: string) => void;
  onToggleFollow: (appId: string) => void;
}

export const FeaturedTitle = memo(function FeaturedTitle({ app, match, onSelectApp, onToggleFollow }: FeaturedTitleProps) {
  const banner = imageSrc(app.bannerUrl);
  const engine = app.developmentConfig?.engine;
  return (
    <section className="relative overflow-hidden rounded-2xl border border-border bg-gradient-to-br from-slate-900 to-black" data-testid="featured-title" data-app-id={app.id}>
      {banner && <img src={banner} alt="" className="absolute inset-0 h-full w-full object-cover opacity-40" />}
      <div className="relative flex flex-col gap-3 p-6">
        <div className="flex flex-wrap gap-2 text-xs font-bold">
          <span className="rounded-full bg-cyan-500/90 px-2.5 py-1 text-black">{match.pop.needsTesters ? 'Next Fest Scout Callout' : 'Matched Playtest'}</span>
          <span className="rounded-full bg-black/60 px-2.5 py-1 text-emerald-300" title="Anti-Snowball Next Fest Score: combines your genre taste, approval rate, and playtest need (never raw popularity)">
            {approvalBadgeText(match.pop)}
          </span>
          {match.hasTasteMatch && <span className="rounded-full bg-fuchsia-500/80 px-2.5 py-1 text-white">{`Matches Your Taste (${match.matchingTags.slice(0, 2).join(', ')})`}</span>}
          {engine && <span className="rounded-full bg-black/60 px-2.5 py-1 uppercase text-slate-300">{engine}</span>}
        </div>
        <h2 className="text-3xl font-black text-white">{app.name}</h2>
        {app.tagline && <p className="max-w-2xl text-slate-200">{app.tagline}</p>}
        <div className="flex flex-wrap gap-1.5">
          {(Array.isArray(app.tags) ? app.tags : []).map((tag, i) => (
            <span key={`${i}-${tag}`} className="rounded bg-black/50 px-2 py-0.5 text-xs text-slate-300">
              {tag}
            </span>
          ))}
        </div>
        <div className="flex gap-2">
          <button type="button" onClick={() => onToggleFollow(app.id)} className="rounded-lg border border-white/30 bg-black/40 px-4 py-2 text-sm font-semibold text-white hover:bg-black/60">
            {app.isFollowed ? 'Following' : 'Follow'}
          </button>
          <button type="button" onClick={() => onSelectApp(app.id)} className="rounded-lg bg-primary px-4 py-2 text-sm font-bold text-white hover:bg-primary-hover">
            Test Build / View Details
          </button>
        </div>
      </div>
    </section>
  );
});
