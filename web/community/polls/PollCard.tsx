// One poll: its state, author and time, the options with their bars, and for managers the
// close, reopen and delete buttons.
import { Icon } from '../../frame/ui/Icon';
import type { Poll } from '../../frame/api/types';
import { formatChatTime } from '../messages/message_time';
import { countText, optionStats, votingKey } from './poll_rules';

export interface PollCardProps {
  poll: Poll;
  canManage: boolean;
  voting: string | null;
  onVote: (poll: Poll, optionId: string) => void;
  onToggleStatus: (poll: Poll) => void;
  onDelete: (poll: Poll) => void;
}

export function PollCard({ poll, canManage, voting, onVote, onToggleStatus, onDelete }: PollCardProps) {
  const voted = poll.userVotedOptionIds.length > 0;
  return (
    <article className={`rounded-xl border p-4 ${poll.isClosed ? 'border-slate-800 bg-slate-900/40' : 'border-indigo-500/30 bg-slate-900'}`} data-testid="poll-card">
      <div className="flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2 text-[11px] text-slate-400">
            <span className={`rounded px-1.5 py-px text-[10px] font-bold ${poll.isClosed ? 'bg-slate-700 text-slate-300' : 'bg-emerald-500/20 text-emerald-300'}`}>{poll.isClosed ? 'CLOSED' : 'ACTIVE POLL'}</span>
            <span>{`Posted by ${poll.creatorName}`}</span>
            <span>{`• ${formatChatTime(poll.createdAt)}`}</span>
            {poll.allowMultiple && <span className="rounded bg-indigo-500/15 px-1.5 py-px text-[10px] font-semibold text-indigo-300">Multi-Select</span>}
          </div>
          <h3 className="mt-2 whitespace-pre-wrap break-words text-base font-bold text-white">{poll.question}</h3>
          {poll.description && <p className="mt-1 whitespace-pre-wrap break-words text-sm text-slate-400">{poll.description}</p>}
        </div>
        {canManage && (
          <div className="flex gap-1">
            <button type="button" title={poll.isClosed ? 'Reopen Poll' : 'Close Poll'} aria-label={poll.isClosed ? 'Reopen Poll' : 'Close Poll'} className="rounded p-1.5 text-slate-400 hover:bg-slate-800 hover:text-white" onClick={() => onToggleStatus(poll)}>
              <Icon name={poll.isClosed ? 'refresh' : 'lock'} className="h-4 w-4" />
            </button>
            <button type="button" title="Delete Poll" aria-label="Delete Poll" className="rounded p-1.5 text-slate-400 hover:bg-red-500/15 hover:text-red-400" onClick={() => onDelete(poll)}>
              <Icon name="trash" className="h-4 w-4" />
            </button>
          </div>
        )}
      </div>

      <ul className="mt-3 space-y-2">
        {poll.options.map((option) => {
          const { count, percent } = optionStats(poll, option.id);
          const selected = poll.userVotedOptionIds.includes(option.id);
          const busy = voting === votingKey(poll.id, option.id);
          return (
            <li key={option.id}>
              <button
                type="button"
                disabled={poll.isClosed}
                aria-pressed={selected}
                onClick={() => onVote(poll, option.id)}
                className={`relative w-full overflow-hidden rounded-lg border px-3 py-2 text-left text-sm disabled:cursor-default ${selected ? 'border-indigo-500/60' : 'border-slate-700 hover:border-slate-500'}`}
                data-testid="poll-option"
              >
                <span className={`absolute inset-y-0 left-0 ${selected ? 'bg-indigo-500/25' : 'bg-slate-700/40'}`} style={{ width: `${percent}%` }} aria-hidden="true" />
                <span className="relative flex items-center gap-2">
                  {busy ? (
                    <Icon name="loader" className="h-4 w-4 animate-spin text-indigo-300" />
                  ) : (
                    <span className={`flex h-4 w-4 items-center justify-center border ${poll.allowMultiple ? 'rounded' : 'rounded-full'} ${selected ? 'border-indigo-400 bg-indigo-500 text-white' : 'border-slate-500'}`} data-testid="poll-marker">
                      {selected && <Icon name="check" className="h-3 w-3" />}
                    </span>
                  )}
                  <span className="min-w-0 flex-1 break-words text-slate-100">{option.text}</span>
                  <span className="shrink-0 font-semibold text-slate-200">{`${percent}%`}</span>
                  <span className="shrink-0 whitespace-nowrap text-xs text-slate-400">{`(${countText(count, 'vote')})`}</span>
                </span>
              </button>
            </li>
          );
        })}
      </ul>

      <p className="mt-3 text-[11px] text-slate-500">
        {countText(poll.totalVotes, 'total vote')}
        {voted && <span className="text-indigo-300">{' • You voted in this poll'}</span>}
        {' '}
        <span>{poll.isClosed ? 'Poll finalized' : 'Click any option to vote or change vote'}</span>
      </p>
    </article>
  );
}
