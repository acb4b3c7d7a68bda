// The chat's polls view: every poll of the title, newest created first until the next reload.
import type { ReactNode } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { LoadFailure } from '../../frame/ui/LoadFailure';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import { PollCard } from './PollCard';
import type { Poll } from '../../frame/api/types';

// A poll's card before it was drawn, with four options, and the gap under it.
const POLL_ROW_PX = 300;
const pollKey = (poll: Poll) => poll.id;

export interface PollsViewProps {
  appName: string;
  polls: Poll[];
  loading: boolean;
  // Why the list could not be loaded, shown while it is empty.
  loadFailure?: string | null;
  canManage: boolean;
  voting: string | null;
  memberToggle: ReactNode;
  onRefresh: () => void;
  onCreate: () => void;
  onVote: (poll: Poll, optionId: string) => void;
  onToggleStatus: (poll: Poll) => void;
  onDelete: (poll: Poll) => void;
}

export function PollsView(props: PollsViewProps) {
  const { polls, loading, canManage } = props;
  let body;
  if (loading && polls.length === 0) {
    body = (
      <div className="flex flex-col items-center gap-2 py-16 text-slate-400" role="status">
        <Icon name="loader" className="h-6 w-6 animate-spin text-indigo-300" />
        <p className="text-sm">Loading community polls...</p>
      </div>
    );
  } else if (polls.length === 0 && props.loadFailure) {
    body = <LoadFailure text={props.loadFailure} onRetry={props.onRefresh} className="py-16" />;
  } else if (polls.length === 0) {
    body = (
      <div className="mx-auto flex max-w-md flex-col items-center py-16 text-center">
        <p className="text-lg font-bold text-white">No Community Polls Yet</p>
        <p className="mt-1 text-sm text-slate-400">Developers and admins can launch interactive polls to vote on upcoming features, playtest balance, and community decisions.</p>
        {canManage && (
          <button type="button" className="mt-4 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white hover:bg-indigo-500" onClick={props.onCreate}>
            Create First Community Poll
          </button>
        )}
      </div>
    );
  } else {
    body = (
      <WindowedColumn
        items={polls}
        keyOf={pollKey}
        estimateSize={POLL_ROW_PX}
        gap={16}
        renderRow={(poll) => <PollCard poll={poll} canManage={canManage} voting={props.voting} onVote={props.onVote} onToggleStatus={props.onToggleStatus} onDelete={props.onDelete} />}
      />
    );
  }
  return (
    // min-w-0: as wide as the chat leaves it, never as wide as its longest line.
    <section className="flex min-h-0 min-w-0 flex-1 flex-col" data-testid="polls-view">
      <header className="flex items-center gap-3 border-b border-slate-800 px-5 py-3">
        <div className="min-w-0 flex-1">
          <h2 className="flex flex-wrap items-center gap-x-2 text-base font-bold text-white">
            Community Polls
            <span className="rounded-full bg-slate-800 px-2 text-[11px] font-semibold text-slate-300">{`${polls.length} Total`}</span>
          </h2>
          <p className="truncate text-xs text-slate-400" title={`Shape the future of ${props.appName} with your feedback & votes`}>
            {`Shape the future of ${props.appName} with your feedback & votes`}
          </p>
        </div>
        <button type="button" title="Refresh Polls" aria-label="Refresh Polls" disabled={loading} className="rounded-md p-1.5 text-slate-400 hover:bg-slate-800 hover:text-white disabled:opacity-50" onClick={props.onRefresh}>
          <Icon name="refresh" className={`h-4 w-4 ${loading ? 'animate-spin' : ''}`} />
        </button>
        {canManage && (
          <button type="button" className="flex items-center gap-1 rounded-lg bg-indigo-600 px-3 py-1.5 text-xs font-semibold text-white hover:bg-indigo-500" onClick={props.onCreate}>
            <Icon name="plus" className="h-3.5 w-3.5" />
            Create Poll
          </button>
        )}
        {props.memberToggle}
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto p-5">{body}</div>
    </section>
  );
}
