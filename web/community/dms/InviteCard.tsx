// A game invite as a card: the title, whether the receiver's copy is ready, and one click to
// play it (joining the sender's session when there is one) or to open its page.
import { Icon } from '../../frame/ui/Icon';
import type { AppLocalState } from '../../frame/native/types';
import { inviteCardView, type GameInvite } from './invite_rules';

export interface InviteCardProps {
  invite: GameInvite;
  appState: AppLocalState | undefined;
  onJoin: (appId: string, sessionId: string | undefined) => void;
  onOpenTitle: (appId: string) => void;
}

const DOT = { ready: 'bg-emerald-400', update: 'bg-amber-400', not_installed: 'bg-slate-500' } as const;

export function InviteCard({ invite, appState, onJoin, onOpenTitle }: InviteCardProps) {
  const view = inviteCardView(invite, appState);
  const appId = invite.appId ?? '';
  return (
    <div className="my-1 max-w-sm rounded-xl border border-indigo-500/40 bg-slate-900/80 p-3" data-testid="invite-card" data-status={view.status}>
      <div className="flex items-center justify-between gap-2">
        <span className="flex items-center gap-1.5 text-xs font-bold uppercase tracking-wide text-indigo-300">
          <Icon name="gamepad" className="h-4 w-4" />
          {view.heading}
        </span>
        <span className="flex gap-1">
          {view.live && <span className="rounded bg-emerald-500/20 px-1.5 py-0.5 text-[10px] font-bold text-emerald-300">Live Session</span>}
          {view.channelBadge !== null && <span className="rounded bg-slate-800 px-1.5 py-0.5 text-[10px] text-slate-300">{view.channelBadge}</span>}
        </span>
      </div>
      <div className="mt-2 text-sm font-bold text-white" data-testid="invite-name">{invite.appName ?? ''}</div>
      <div className="flex items-center gap-1.5 text-xs text-slate-400">
        <span className={`h-2 w-2 rounded-full ${DOT[view.status]}`} />
        {view.statusText}
      </div>
      <div className="mt-3 flex flex-wrap gap-2">
        {view.playLabel !== null ? (
          <button type="button" onClick={() => onJoin(appId, invite.sessionId)} className="rounded-lg bg-emerald-600 px-3 py-1.5 text-xs font-bold text-white hover:bg-emerald-500">
            {view.playLabel}
          </button>
        ) : (
          <button type="button" onClick={() => onOpenTitle(appId)} className="rounded-lg bg-indigo-600 px-3 py-1.5 text-xs font-bold text-white hover:bg-indigo-500">
            Install Game
          </button>
        )}
        <button type="button" onClick={() => onOpenTitle(appId)} className="rounded-lg border border-slate-700 px-3 py-1.5 text-xs text-slate-300 hover:bg-slate-800">
          View in Library
        </button>
      </div>
    </div>
  );
}
