// The short notice after a vote: the XQ granted and the verdict given, coloured by the verdict.
import { BucksIcon } from '../../frame/people/BucksIcon';
import { rewardToastLine, verdictOf, type VerdictTone } from './pitch_rules';
import type { RewardToastState } from './useGreenlightArena';

const TONES: Record<VerdictTone, string> = {
  green: 'border-emerald-500/50 bg-emerald-950/90 text-emerald-100',
  amber: 'border-amber-500/50 bg-amber-950/90 text-amber-100',
  red: 'border-red-500/50 bg-red-950/90 text-red-100',
};

export function RewardToast({ toast }: { toast: RewardToastState }) {
  return (
    <div role="status" data-testid="reward-toast" data-tone={verdictOf(toast.choice).tone} className={`fixed right-6 top-6 z-40 flex max-w-sm items-start gap-3 rounded-xl border p-4 shadow-xl ${TONES[verdictOf(toast.choice).tone]}`}>
      <BucksIcon className="h-6 w-6 shrink-0" />
      <div>
        <p className="font-bold">{`+${toast.xq} Tovren Bucks Granted!`}</p>
        <p className="mt-0.5 text-sm opacity-90">{rewardToastLine(toast.choice, toast.pitchTitle)}</p>
      </div>
    </div>
  );
}
