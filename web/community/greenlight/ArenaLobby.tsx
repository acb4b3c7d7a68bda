// The arena's entry screen: the balance, the queue and its potential reward, or the all-done note.
import type { CurrentUser } from '../../frame/api/types';
import { BucksIcon } from '../../frame/people/BucksIcon';
import { Icon } from '../../frame/ui/Icon';
import { VOTE_REWARD_XQ } from './pitch_rules';

export interface ArenaLobbyProps {
  currentUser: CurrentUser | null;
  loading: boolean;
  queueLength: number;
  onStartVoting: () => void;
  onCheckForNew: () => void;
  onManagePitches?: () => void;
}

export function ArenaLobby({ currentUser, loading, queueLength, onStartVoting, onCheckForNew, onManagePitches }: ArenaLobbyProps) {
  const balance = currentUser ? currentUser.tovrenBucks.toLocaleString() : '0';
  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-6 p-8">
      <div className="flex items-center justify-end gap-3">
        <div className="flex items-center gap-2 rounded-xl border border-border bg-surface px-4 py-2">
          <span className="text-xs uppercase tracking-wide text-slate-400">Your Balance</span>
          <BucksIcon className="h-5 w-5" />
          <span className="font-bold text-amber-300" data-testid="arena-balance">{`${balance} XQ`}</span>
        </div>
        {onManagePitches && (
          <button type="button" onClick={onManagePitches} className="rounded-lg border border-border px-3 py-2 text-sm font-semibold text-slate-200 hover:bg-surfaceHover">
            Manage Pitches
          </button>
        )}
      </div>

      <div className="text-center">
        <span className="inline-flex items-center gap-1 rounded-full bg-emerald-500/15 px-3 py-1 text-xs font-bold text-emerald-300">
          <BucksIcon className="h-3.5 w-3.5" />
          Earn +10 Tovren Bucks per Vote
        </span>
        <h1 className="mt-3 text-3xl font-black text-white">Greenlight Voting Arena</h1>
        <p className="mx-auto mt-2 max-w-xl text-sm text-slate-400">
          Review in-progress game concepts one-by-one. Watch prototype trailers, inspect development specs, cast your verdict, and guide which titles get accelerated into full production.
        </p>
      </div>

      {loading ? (
        <div className="flex flex-col items-center gap-2 py-10 text-slate-400" role="status">
          <Icon name="loader" className="h-7 w-7 text-primary" />
          <p className="text-sm">Loading pitch queue...</p>
        </div>
      ) : queueLength > 0 ? (
        <div className="rounded-2xl border border-border bg-surface p-6">
          <div className="grid grid-cols-2 gap-4">
            <div className="rounded-xl bg-background p-4">
              <p className="text-xs uppercase tracking-wide text-slate-400">Awaiting Your Vote</p>
              <p className="mt-1 text-2xl font-bold text-white">{`${queueLength} Concepts`}</p>
            </div>
            <div className="rounded-xl bg-background p-4">
              <p className="text-xs uppercase tracking-wide text-slate-400">Potential Reward</p>
              <p className="mt-1 text-2xl font-bold text-amber-300">{`+${queueLength * VOTE_REWARD_XQ} XQ`}</p>
            </div>
          </div>
          <button type="button" onClick={onStartVoting} className="mt-5 flex w-full items-center justify-center gap-2 rounded-xl bg-emerald-600 py-3 text-base font-bold text-white hover:bg-emerald-500">
            <Icon name="play" className="h-4 w-4" />
            Start Voting
            <span className="rounded-full bg-black/25 px-2 py-0.5 text-xs">{`${queueLength} Waiting`}</span>
          </button>
          <p className="mt-2 text-center text-xs text-slate-500">Displays 1 full concept at a time until queue is finished</p>
        </div>
      ) : (
        <div className="rounded-2xl border border-border bg-surface p-8 text-center">
          <Icon name="check" className="mx-auto h-10 w-10 text-emerald-400" />
          <h2 className="mt-3 text-xl font-bold text-white">All Concepts Evaluated!</h2>
          <p className="mx-auto mt-2 max-w-lg text-sm text-slate-400">
            You&apos;ve voted on all active pitches. Whenever a developer releases a new version or posts a fresh prototype, it will automatically reappear here.
          </p>
          <button type="button" onClick={onCheckForNew} className="mt-5 inline-flex items-center gap-2 rounded-lg border border-border px-4 py-2 text-sm font-semibold text-slate-200 hover:bg-surfaceHover">
            <Icon name="refresh" className="h-4 w-4" />
            Check for New Pitches
          </button>
        </div>
      )}
    </div>
  );
}
