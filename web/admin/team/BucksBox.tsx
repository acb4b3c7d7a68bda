// The "Tovren Bucks Economy" box: the shown balance and a signed adjustment with its memo.
import { BucksIcon } from '../../frame/people/BucksIcon';
import { MessageBar } from '../ui/MessageBar';
import { BUTTON, INPUT, LABEL, PRIMARY } from '../ui/styles';
import { ADJUSTMENT_PRESETS, formatBucks, parseWholeNumber, signedAmount } from './team_rules';
import type { TeamTabState } from './useTeamTab';

export function BucksBox({ team, balance }: { team: TeamTabState; balance: number | undefined }) {
  return (
    <section className="rounded-xl border border-amber-500/30 bg-amber-500/5 p-4" data-testid="bucks-box">
      <div className="flex items-center gap-2">
        <BucksIcon />
        <h4 className="flex-1 text-sm font-bold text-white">Tovren Bucks Economy</h4>
        <span className="text-sm text-amber-200">
          Balance: <strong data-testid="bucks-balance">{formatBucks(balance)} XQ</strong>
        </span>
      </div>
      <p className="mt-1 text-xs text-slate-400">Server-authoritative currency on Cloudflare D1. Reward playtesters for bug reports and activity.</p>
      <div className="mt-3 flex flex-wrap gap-1">
        {ADJUSTMENT_PRESETS.map((preset) => (
          <button key={preset} type="button" aria-pressed={team.amount === preset} className={`${BUTTON} ${team.amount === preset ? 'border-amber-400 text-amber-200' : ''}`} onClick={() => team.setAmount(preset)}>
            {signedAmount(preset)}
          </button>
        ))}
      </div>
      <div className="mt-3 grid gap-3 sm:grid-cols-[10rem_1fr_auto] sm:items-end">
        <div>
          <label htmlFor="bucks-amount" className={LABEL}>
            Adjustment Amount (XQ)
          </label>
          <input id="bucks-amount" type="number" step={1} className={INPUT} value={team.amount} onChange={(event) => team.setAmount(parseWholeNumber(event.target.value))} />
        </div>
        <div>
          <label htmlFor="bucks-reason" className={LABEL}>
            Reason / Audit Memo
          </label>
          <input id="bucks-reason" className={INPUT} value={team.reason} onChange={(event) => team.setReason(event.target.value)} />
        </div>
        <button type="button" className={PRIMARY} disabled={team.adjusting || team.amount === 0} onClick={() => void team.applyAdjustment()}>
          Apply
        </button>
      </div>
      {team.adjustMessage && (
        <div className="mt-3">
          <MessageBar message={team.adjustMessage} testId="bucks-message" />
        </div>
      )}
    </section>
  );
}
