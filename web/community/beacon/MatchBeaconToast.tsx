// Another player's match callout in the corner of the window: the title, the host, the player
// count and the bounty, one click to join, and a bar that runs out with the toast's life.
import { useEffect, useRef, useState } from 'react';
import { BucksIcon } from '../../frame/people/BucksIcon';
import { Icon } from '../../frame/ui/Icon';
import type { MatchBeacon } from '../../frame/api/types';
import { remainingPercent, TOAST_DURATION_MS, TOAST_TICK_MS } from './toast_rules';

export interface MatchBeaconToastProps {
  beacon: MatchBeacon;
  onJoin: (beacon: MatchBeacon) => void;
  onDismiss: (beaconId: string) => void;
  durationMs?: number;
}

export function MatchBeaconToast({ beacon, onJoin, onDismiss, durationMs = TOAST_DURATION_MS }: MatchBeaconToastProps) {
  const [remaining, setRemaining] = useState(100);
  // The latest callbacks, so a new render of the host never restarts the countdown.
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;

  useEffect(() => {
    const start = Date.now();
    setRemaining(100);
    const timer = setInterval(() => {
      const left = remainingPercent(Date.now() - start, durationMs);
      setRemaining(left);
      if (left <= 0) {
        clearInterval(timer);
        dismiss.current(beacon.id);
      }
    }, TOAST_TICK_MS);
    return () => clearInterval(timer);
  }, [beacon.id, durationMs]);

  const bounty = beacon.bountyBucks;
  return (
    <div role="alert" data-testid="match-beacon-toast" className="fixed bottom-6 right-6 z-[55] w-80 overflow-hidden rounded-2xl border border-emerald-500/40 bg-surface shadow-2xl">
      <div className="flex items-center justify-between border-b border-slate-800 px-4 py-2">
        <span className="flex items-center gap-2 text-xs font-bold uppercase tracking-wide text-emerald-300">
          <span className="h-2 w-2 animate-pulse rounded-full bg-emerald-400" />
          <Icon name="gamepad" className="h-4 w-4" />
          Match Callout Available
        </span>
        <button type="button" title="Dismiss notification" aria-label="Dismiss notification" onClick={() => onDismiss(beacon.id)} className="rounded p-1 text-slate-400 hover:bg-slate-800 hover:text-white">
          <Icon name="x" className="h-3.5 w-3.5" />
        </button>
      </div>
      <div className="flex gap-3 p-4">
        {beacon.appIconUrl ? (
          <img src={beacon.appIconUrl} alt={beacon.appName || 'Game'} className="h-12 w-12 shrink-0 rounded-lg object-cover" />
        ) : (
          <span className="flex h-12 w-12 shrink-0 items-center justify-center rounded-lg bg-slate-800 text-slate-400" data-testid="beacon-icon-placeholder">
            <Icon name="gamepad" className="h-6 w-6" />
          </span>
        )}
        <div className="min-w-0">
          <div className="truncate text-sm font-bold text-white" data-testid="beacon-name">{beacon.appName || beacon.appId}</div>
          <div className="truncate text-xs text-slate-400">{`Host: ${beacon.hostDisplayName ?? ''}`}</div>
          <div className="mt-1 flex flex-wrap gap-1 text-[10px]">
            {/* A beacon that gave no room size has no count to show. */}
            {beacon.maxPlayers > 0 && <span className="rounded bg-slate-800 px-1.5 py-0.5 text-slate-300">{`${beacon.currentPlayers}/${beacon.maxPlayers} Players`}</span>}
            {beacon.mode && <span className="rounded bg-slate-800 px-1.5 py-0.5 text-slate-300">{beacon.mode}</span>}
          </div>
        </div>
      </div>
      {bounty > 0 && (
        <div className="mx-4 mb-3 flex items-center gap-2 rounded-lg border border-amber-500/30 bg-amber-500/10 px-3 py-2" data-testid="beacon-bounty">
          <BucksIcon size={20} />
          <div>
            <div className="text-sm font-bold text-amber-300">{`+${bounty} Tovren Bucks`}</div>
            <div className="text-[11px] text-amber-200/80">Earned automatically when you join this match!</div>
          </div>
        </div>
      )}
      <div className="flex gap-2 px-4 pb-4">
        <button type="button" onClick={() => onJoin(beacon)} className="flex-1 rounded-lg bg-emerald-600 py-1.5 text-xs font-bold text-white hover:bg-emerald-500">
          Join &amp; Launch Match
        </button>
        <button type="button" onClick={() => onDismiss(beacon.id)} className="rounded-lg border border-slate-700 px-3 py-1.5 text-xs text-slate-300 hover:bg-slate-800">
          Later
        </button>
      </div>
      <div className="h-1 bg-slate-800">
        <div className="h-full bg-emerald-500 transition-[width] duration-100 ease-linear" style={{ width: `${remaining}%` }} data-testid="beacon-countdown" />
      </div>
    </div>
  );
}
