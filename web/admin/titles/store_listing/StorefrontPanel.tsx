// The storefront tab: the tone and regeneration bar, the tagline choice, the editable
// description and the suggested tag chips.
import { Icon } from '../../../frame/ui/Icon';
import { BUTTON, INPUT, LABEL } from '../../ui/styles';
import type { StoreCopy } from './useStoreCopy';
import { TONES, toggleTag } from './store_listing_rules';

export function StorefrontPanel({ copy, appName }: { copy: StoreCopy; appName: string }) {
  const { listing } = copy;
  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-3 rounded-lg border border-border bg-background/60 p-3">
        <label className="flex items-center gap-2 text-xs font-semibold text-slate-300">
          Copy Tone:
          <select className={`${INPUT} w-auto py-1`} value={copy.tone} onChange={(event) => copy.setTone(event.target.value)}>
            {TONES.map((tone) => (
              <option key={tone} value={tone}>
                {tone}
              </option>
            ))}
          </select>
        </label>
        <button type="button" className={`${BUTTON} ml-auto`} disabled={copy.listingGenerating} onClick={() => void copy.generateListing()}>
          <Icon name="refresh" className={`h-3.5 w-3.5 ${copy.listingGenerating ? 'animate-spin' : ''}`} />
          Regenerate Storefront Copy
        </button>
      </div>

      {copy.listingGenerating && (
        <div className="flex flex-col items-center gap-2 py-8 text-center" data-testid="listing-generating">
          <Icon name="loader" className="h-6 w-6 animate-spin text-indigo-400" />
          <p className="text-sm font-semibold text-slate-200">Orvel AI is writing high-converting storefront copy...</p>
          <p className="text-xs text-slate-400">Crafting taglines, feature bullets, and discovery tags for {appName}.</p>
        </div>
      )}

      {listing && !copy.listingGenerating && (
        <>
          <div>
            <span className={LABEL}>Select Tagline Hook (1-Sentence Elevator Pitch)</span>
            <div className="space-y-1.5" role="radiogroup" aria-label="Taglines">
              {listing.taglines.map((tagline, index) => {
                const chosen = tagline === copy.chosenTagline;
                return (
                  <button
                    key={`${index}-${tagline}`}
                    type="button"
                    role="radio"
                    aria-checked={chosen}
                    onClick={() => copy.setChosenTagline(tagline)}
                    className={`flex w-full items-center gap-2 rounded-lg border px-3 py-2 text-left text-sm ${chosen ? 'border-indigo-500 bg-indigo-500/15 text-white' : 'border-border bg-background text-slate-300 hover:border-slate-500'}`}
                  >
                    <Icon name={chosen ? 'check' : 'plus'} className="h-3.5 w-3.5 shrink-0" />
                    {tagline}
                  </button>
                );
              })}
            </div>
          </div>
          <div>
            <div className="flex items-center justify-between">
              <label htmlFor="store-description" className={LABEL}>
                Store Description (Markdown Supported)
              </label>
              <span className="text-[11px] text-slate-500">{copy.description.length} characters</span>
            </div>
            <textarea id="store-description" rows={8} className={`${INPUT} font-mono text-xs`} value={copy.description} onChange={(event) => copy.setDescription(event.target.value)} />
          </div>
          <div>
            <span className={LABEL}>Discovery Tags ({copy.activeTags.length} active)</span>
            <div className="flex flex-wrap gap-1.5">
              {listing.suggestedTags.map((tag) => {
                const active = copy.activeTags.includes(tag);
                return (
                  <button
                    key={tag}
                    type="button"
                    aria-pressed={active}
                    onClick={() => copy.setActiveTags(toggleTag(copy.activeTags, tag))}
                    className={`inline-flex items-center gap-1 rounded-full border px-2.5 py-1 text-xs font-semibold ${active ? 'border-emerald-500/50 bg-emerald-500/15 text-emerald-300' : 'border-border bg-background text-slate-400 hover:text-slate-200'}`}
                  >
                    <Icon name={active ? 'check' : 'plus'} className="h-3 w-3" />
                    {tag}
                  </button>
                );
              })}
            </div>
          </div>
        </>
      )}
    </div>
  );
}
