// The left column: the title's text and voice channels, the polls entry and the signed-in
// user's footer.
import { memo } from 'react';
import { Icon } from '../../frame/ui/Icon';
import type { ChatChannel, CurrentUser } from '../../frame/api/types';
import { capitalised, footerInitial, footerName, isTextChannel, isVoiceChannel } from './chat_rules';
import type { ChatView } from './chat_types';
import { VoiceChannelRow } from './VoiceChannelRow';
import type { VoiceView } from './voice_rows';

export interface ChannelColumnProps {
  appName: string;
  channels: ChatChannel[];
  activeChannelId: string | null;
  view: ChatView;
  canManage: boolean;
  openPollCount: number;
  currentUser: CurrentUser | null;
  voice: VoiceView;
  onSelectText: (id: string) => void;
  onVoiceClick: (channel: ChatChannel, connected: boolean) => void;
  onCreate: (type: 'text' | 'voice') => void;
  onOpenPolls: () => void;
}

function SectionHeading({ label, createTitle, onCreate }: { label: string; createTitle?: string; onCreate?: () => void }) {
  return (
    <div className="mb-1 mt-4 flex items-center justify-between px-2">
      <span className="text-[10px] font-bold uppercase tracking-wider text-slate-500">{label}</span>
      {createTitle && onCreate && (
        <button type="button" title={createTitle} aria-label={createTitle} className="rounded p-0.5 text-slate-500 hover:bg-slate-800 hover:text-white" onClick={onCreate}>
          <Icon name="plus" className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
}

export const ChannelColumn = memo(function ChannelColumn(props: ChannelColumnProps) {
  const { channels, activeChannelId, view, canManage, currentUser } = props;
  return (
    <nav className="flex w-56 shrink-0 flex-col border-r border-slate-800 bg-slate-950/40" data-testid="channel-column">
      <div className="flex-1 overflow-y-auto p-2">
        <h2 className="truncate px-2 pt-1 text-sm font-bold text-white">{props.appName}</h2>

        <SectionHeading label="Text Channels" createTitle={canManage ? 'Create Text Channel' : undefined} onCreate={() => props.onCreate('text')} />
        <ul data-testid="text-channels">
          {channels.filter(isTextChannel).map((channel) => {
            const active = view === 'chat' && channel.id === activeChannelId;
            return (
              <li key={channel.id}>
                <button
                  type="button"
                  aria-current={active ? 'true' : undefined}
                  onClick={() => props.onSelectText(channel.id)}
                  className={`flex w-full items-center gap-1.5 rounded-md px-2 py-1.5 text-left text-sm ${active ? 'bg-slate-800 text-white' : 'text-slate-400 hover:bg-slate-800/60 hover:text-white'}`}
                >
                  <span className="text-slate-500">#</span>
                  <span className="truncate">{channel.name}</span>
                </button>
              </li>
            );
          })}
        </ul>

        <SectionHeading label="Voice Channels" createTitle={canManage ? 'Create Voice Channel' : undefined} onCreate={() => props.onCreate('voice')} />
        <ul data-testid="voice-channels">
          {channels.filter(isVoiceChannel).map((channel) => (
            <VoiceChannelRow key={channel.id} channel={channel} voice={props.voice} currentUserId={currentUser?.id ?? null} onClick={props.onVoiceClick} />
          ))}
        </ul>

        <SectionHeading label="Community" />
        <button
          type="button"
          onClick={props.onOpenPolls}
          className={`flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm ${view === 'polls' ? 'bg-slate-800 text-white' : 'text-slate-400 hover:bg-slate-800/60 hover:text-white'}`}
        >
          <Icon name="star" className="h-4 w-4" />
          <span className="flex-1">Polls & Voting</span>
          {props.openPollCount > 0 && <span className="rounded-full bg-indigo-600 px-1.5 text-[10px] font-bold text-white" data-testid="open-poll-count">{props.openPollCount}</span>}
        </button>
      </div>

      {currentUser && (
        <div className="flex items-center gap-2 border-t border-slate-800 p-3" data-testid="chat-footer">
          <span className="flex h-8 w-8 items-center justify-center rounded-full bg-indigo-600 text-sm font-bold text-white">{footerInitial(currentUser)}</span>
          <div className="min-w-0">
            <p className="truncate text-sm font-semibold text-white">{footerName(currentUser)}</p>
            <p className="text-[10px] text-slate-400">{capitalised(currentUser.globalRole)}</p>
          </div>
        </div>
      )}
    </nav>
  );
});
