// The chat view's head: the open channel with its topic, "Catch Me Up", the member toggle, and
// the banner of the first open poll.
import { memo, type ReactNode } from 'react';
import { Icon } from '../../frame/ui/Icon';
import type { Poll } from '../../frame/api/types';
import { countText } from '../polls/poll_rules';

export interface ChatHeaderProps {
  channelName: string;
  topic: string | undefined;
  appName: string;
  hasMessages: boolean;
  onCatchUp: () => void;
  memberToggle: ReactNode;
}

export const ChatHeader = memo(function ChatHeader({ channelName, topic, appName, hasMessages, onCatchUp, memberToggle }: ChatHeaderProps) {
  return (
    <header className="flex items-center gap-3 border-b border-slate-800 px-5 py-3">
      <div className="min-w-0 flex-1">
        <h2 className="truncate text-base font-bold text-white" title={`#${channelName}`} data-testid="chat-channel-name">
          <span className="mr-1 text-slate-500">#</span>
          {channelName}
        </h2>
        <p className="truncate text-xs text-slate-400" title={topic || `Public discussion for ${appName}`}>
          {topic || `Public discussion for ${appName}`}
        </p>
      </div>
      {hasMessages && (
        <button
          type="button"
          title="Summarize recent messages and decisions in this channel with AI"
          className="flex items-center gap-1 rounded-lg border border-indigo-500/40 bg-indigo-500/10 px-3 py-1.5 text-xs font-semibold text-indigo-200 hover:bg-indigo-500/20"
          onClick={onCatchUp}
        >
          <Icon name="sparkles" className="h-3.5 w-3.5" />
          Catch Me Up
        </button>
      )}
      {memberToggle}
    </header>
  );
});

export function PollBanner({ poll, onVoteNow }: { poll: Poll; onVoteNow: () => void }) {
  return (
    <div className="mx-4 mt-3 flex flex-wrap items-center gap-x-3 gap-y-2 rounded-lg border border-indigo-500/30 bg-indigo-500/10 px-4 py-2" data-testid="poll-banner">
      <Icon name="star" className="h-4 w-4 shrink-0 text-indigo-300" />
      <div className="min-w-[12rem] flex-1 basis-0">
        <p className="text-[10px] font-bold uppercase tracking-wider text-indigo-300">
          Active Community Poll <span className="font-normal normal-case text-slate-400">{`• ${countText(poll.totalVotes, 'vote')}`}</span>
        </p>
        <p className="truncate text-sm font-semibold text-white" title={poll.question}>
          {poll.question}
        </p>
      </div>
      <button type="button" className="rounded-lg bg-indigo-600 px-3 py-1.5 text-xs font-semibold text-white hover:bg-indigo-500" onClick={onVoteNow}>
        Vote Now →
      </button>
    </div>
  );
}
