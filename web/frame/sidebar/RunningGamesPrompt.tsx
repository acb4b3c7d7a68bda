// Asked before a sign-out or an account switch while games run (running_games_prompt.ts).
import { Backdrop } from '../ui/Backdrop';
import { BUTTON, PRIMARY_BUTTON } from '../ui/buttons';
import type { RunningGamesNotice } from './running_games_prompt';

export function RunningGamesPrompt({ notice, onKeepPlaying, onLeave }: { notice: RunningGamesNotice; onKeepPlaying: () => void; onLeave: () => void }) {
  return (
    <Backdrop label={notice.title} onDismiss={onKeepPlaying}>
      <div className="rounded-xl border border-border bg-surface p-5 shadow-2xl">
        <h2 className="text-lg font-bold text-white">{notice.title}</h2>
        <p className="mt-2 text-sm text-slate-300">{notice.body}</p>
        <p className="mt-2 text-xs text-slate-400">{notice.after}</p>
        <div className="mt-4 flex justify-end gap-2">
          <button type="button" className={BUTTON} onClick={onLeave}>
            {notice.leave}
          </button>
          <button type="button" className={PRIMARY_BUTTON} onClick={onKeepPlaying} autoFocus>
            {notice.keep}
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
