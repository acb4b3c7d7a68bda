// The match callout: a minimal stand-in with the beacon's title, join and dismiss, and the
// countdown that dismisses it.
import { useEffect } from 'react';
import type { MatchBeacon } from '../frame';

export interface MatchBeaconToastProps {
  beacon: MatchBeacon;
  onJoin: (beacon: MatchBeacon) => void;
  onDismiss: (beaconId: string) => void;
}

export const TOAST_MS = 25_000;

export function MatchBeaconToast({ beacon, onJoin, onDismiss }: MatchBeaconToastProps) {
  useEffect(() => {
    const timer = setTimeout(() => onDismiss(beacon.id), TOAST_MS);
    return () => clearTimeout(timer);
  }, [beacon, onJoin, onDismiss]);
  return (
    <div role="alert" data-testid="match-beacon-toast" className="fixed bottom-6 right-6 z-[55] w-80 rounded-2xl border border-emerald-500/40 bg-surface p-4 shadow-2xl">
      <div className="text-sm font-bold text-white">{beacon.appName || beacon.appId}</div>
      <div className="text-xs text-slate-400">{beacon.hostDisplayName} is looking for players</div>
      <div className="mt-3 flex gap-2">
        <button type="button" onClick={() => onJoin(beacon)} className="flex-1 rounded-lg bg-emerald-600 py-1.5 text-xs font-bold text-white">
          Join &amp; Launch Match
        </button>
        <button type="button" onClick={() => onDismiss(beacon.id)} className="rounded-lg border border-border px-3 py-1.5 text-xs text-slate-300">
          Dismiss
        </button>
      </div>
    </div>
  );
}
