// The banner of a bounty just earned for answering a match callout.
import { BucksIcon } from '../frame/people/BucksIcon';
import type { RewardNotice as Notice } from '../frame/presence/beacon_rules';
import { Icon } from '../frame/ui/Icon';

export function RewardNotice({ notice }: { notice: Notice }) {
  return (
    <div role="status" data-testid="reward-notice" className="fixed right-6 top-6 z-[51] flex items-center gap-3 rounded-2xl border border-amber-500/40 bg-surface px-4 py-3 shadow-2xl">
      <BucksIcon className="h-8 w-8" />
      <div>
        <div className="flex items-center gap-1 font-bold text-amber-300">
          +{notice.bucks} Tovren Bucks Earned! <Icon name="sparkles" className="h-4 w-4" />
        </div>
        <div className="text-xs text-slate-400">Reward granted for answering the match callout for {notice.gameName}!</div>
      </div>
    </div>
  );
}
