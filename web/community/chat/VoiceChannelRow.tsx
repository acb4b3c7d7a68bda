// A voice channel of the list: a click joins or leaves it; under it, who is in the room.
import { Icon } from '../../frame/ui/Icon';
import { UserAvatar } from '../../frame/people/UserAvatar';
import type { ChatChannel } from '../../frame/api/types';
import { ownEntryLabel, participantFlags, roomParticipants, voiceBadge, type VoiceView } from './voice_rows';

export interface VoiceChannelRowProps {
  channel: ChatChannel;
  voice: VoiceView;
  currentUserId: string | null;
  onClick: (channel: ChatChannel, connected: boolean) => void;
}

export function VoiceChannelRow({ channel, voice, currentUserId, onClick }: VoiceChannelRowProps) {
  const connected = voice.connectedChannelId === channel.id;
  const participants = roomParticipants(channel, voice);
  const badge = voiceBadge(connected, voice.hasMicrophone, participants.length);
  return (
    <li data-testid="voice-channel">
      <button
        type="button"
        onClick={() => onClick(channel, connected)}
        className={`flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm ${connected ? 'bg-emerald-500/10 text-emerald-300' : 'text-slate-400 hover:bg-slate-800/60 hover:text-white'}`}
      >
        <Icon name="volume" className="h-4 w-4 shrink-0" />
        <span className="min-w-0 flex-1 truncate" title={channel.name}>
          {channel.name}
        </span>
        {badge && (
          <span className={`rounded px-1.5 text-[10px] font-semibold ${connected ? (voice.hasMicrophone ? 'bg-emerald-500/20 text-emerald-300' : 'bg-sky-500/20 text-sky-300') : 'bg-slate-800 text-slate-300'}`}>
            {badge}
          </span>
        )}
      </button>
      {participants.length > 0 && (
        <ul className="mb-1 ml-7 space-y-0.5">
          {participants.map((participant) => {
            const own = currentUserId !== null && participant.userId === currentUserId;
            const flags = participantFlags(participant, own, voice);
            return (
              <li key={participant.userId} className="flex min-w-0 items-center gap-1.5 text-xs text-slate-400" data-testid="voice-participant">
                <UserAvatar
                  src={participant.avatarUrl}
                  name={participant.displayName}
                  role={participant.role}
                  size="sm"
                  className={flags.isSpeaking ? 'rounded-full ring-2 ring-emerald-400' : ''}
                />
                <span className="min-w-0 truncate" title={own ? `${participant.displayName} ${ownEntryLabel(voice.hasMicrophone)}` : participant.displayName} data-testid="participant-name">
                  {participant.displayName}
                  {own && ` ${ownEntryLabel(voice.hasMicrophone)}`}
                </span>
                {flags.isDeafened ? (
                  <Icon name="headphonesOff" className="h-3 w-3 text-red-400" aria-label="Deafened" />
                ) : flags.isMuted ? (
                  <Icon name="micOff" className="h-3 w-3 text-red-400" aria-label="Muted" />
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
    </li>
  );
}
