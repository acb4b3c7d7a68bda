// "Matchmaking & Community Bounties" and "Community Greenlight & Pitch Iterations".
import { BucksIcon } from '../../frame/people/BucksIcon';
import { Icon } from '../../frame/ui/Icon';
import { BADGE, BUTTON, INPUT, LABEL, SECTION, SECTION_TITLE } from '../ui/styles';
import { BOUNTY_MAX, bountyFrom, shownBounty } from './title_rules';
import type { TitleEditor } from './useTitleEditor';

export function BountySection({ editor }: { editor: TitleEditor }) {
  return (
    <section className={SECTION}>
      <h3 className={SECTION_TITLE}>
        <Icon name="zap" className="h-4 w-4 text-amber-400" />
        Matchmaking &amp; Community Bounties
      </h3>
      <div className="mt-3 max-w-xs">
        <label htmlFor="title-bounty" className={LABEL}>
          Match Callout Bounty (Tovren Bucks)
        </label>
        <div className="relative">
          <BucksIcon size={16} className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2" />
          <input
            id="title-bounty"
            type="number"
            min={0}
            max={BOUNTY_MAX}
            step={1}
            className={`${INPUT} pl-9`}
            value={shownBounty(editor.titleForm)}
            onChange={(event) => editor.updateForm({ matchmakingBounty: bountyFrom(event.target.value) })}
          />
        </div>
      </div>
      <p className="mt-2 text-xs text-slate-400">Tovren Bucks awarded to players who answer a match callout notification and join this game&apos;s lobby.</p>
    </section>
  );
}

export function GreenlightSection({ mayManage, onManage }: { mayManage: boolean; onManage: () => void }) {
  return (
    <section className={SECTION}>
      <h3 className={SECTION_TITLE}>
        <Icon name="star" className="h-4 w-4 text-emerald-400" />
        Community Greenlight &amp; Pitch Iterations
      </h3>
      {mayManage ? (
        <div className="mt-2 flex flex-wrap items-center gap-3">
          <p className="flex-1 text-xs text-slate-400">
            Opt this game into the Greenlight Arena to showcase prototype trailers, collect playtester feedback, and version your game pitches (v1, v2...).
          </p>
          <button type="button" className={BUTTON} onClick={onManage}>
            Manage Greenlight Pitches
          </button>
        </div>
      ) : (
        <div className="mt-2 flex flex-wrap items-center gap-3">
          <span className={`${BADGE} border-slate-600 bg-slate-800 text-slate-300`}>Owner Only</span>
          <p className="flex-1 text-xs text-slate-400">Only the game owner or Super Admin can create and manage Greenlight pitches for this title.</p>
        </div>
      )}
    </section>
  );
}
