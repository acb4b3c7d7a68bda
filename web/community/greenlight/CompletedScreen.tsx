// Shown once every active concept has a vote: what this visit evaluated and earned.
import { Icon } from '../../frame/ui/Icon';

export function CompletedScreen({ votesCast, xqEarned, onReturn }: { votesCast: number; xqEarned: number; onReturn: () => void }) {
  return (
    <div className="mx-auto flex max-w-2xl flex-col items-center gap-4 p-10 text-center" data-testid="arena-completed">
      <span className="rounded-full bg-emerald-500/15 px-3 py-1 text-xs font-bold text-emerald-300">Queue Completed</span>
      <Icon name="check" className="h-12 w-12 text-emerald-400" />
      <h1 className="text-3xl font-black text-white">You&apos;re All Caught Up!</h1>
      <p className="max-w-lg text-sm text-slate-400">
        You have reviewed and cast your vote on every active Greenlight concept in the studio! Whenever a developer publishes a new concept or updates a pitch to a new version, it will automatically appear in your queue.
      </p>
      <div className="grid w-full max-w-md grid-cols-2 gap-4">
        <div className="rounded-xl border border-border bg-surface p-4">
          <p className="text-xs uppercase tracking-wide text-slate-400">Evaluated This Session</p>
          <p className="mt-1 text-xl font-bold text-white">{`${votesCast} Concepts`}</p>
        </div>
        <div className="rounded-xl border border-border bg-surface p-4">
          <p className="text-xs uppercase tracking-wide text-slate-400">Rewards Earned</p>
          <p className="mt-1 text-xl font-bold text-amber-300">{`+${xqEarned} XQ`}</p>
        </div>
      </div>
      <button type="button" onClick={onReturn} className="rounded-lg bg-primary px-5 py-2 text-sm font-semibold text-white hover:bg-primary-hover">
        Return to Arena Lobby
      </button>
    </div>
  );
}
