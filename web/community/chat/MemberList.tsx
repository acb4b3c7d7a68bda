// The title's members by role, online first, with their activity and the profile and message
// buttons.
import { memo } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { LoadFailure } from '../../frame/ui/LoadFailure';
import { UserAvatar } from '../../frame/people/UserAvatar';
import type { ChatMember, CurrentUser } from '../../frame/api/types';
import { activityText, memberGroups } from './chat_rules';

const ONLINE_NAME: Record<string, string> = { admin: 'text-red-400', developer: 'text-purple-400', playtester: 'text-blue-400' };

export interface MemberListProps {
  members: ChatMember[];
  currentUser: CurrentUser | null;
  onOpenProfile: (member: ChatMember) => void;
  onOpenDM?: (userId: string) => void;
  // Why the members could not be loaded, while none are shown.
  failure?: string | null;
  onRetry?: () => void;
}

export const MemberList = memo(function MemberList({ members, currentUser, onOpenProfile, onOpenDM, failure, onRetry }: MemberListProps) {
  const online = members.filter((member) => member.isOnline).length;
  return (
    <aside className="flex w-60 shrink-0 flex-col overflow-y-auto border-l border-slate-800 bg-slate-950/40 p-3" data-testid="member-list">
      <h3 className="text-sm font-bold text-white">Game Community</h3>
      <p className="mb-3 text-[11px] text-slate-400">
        <span className="text-emerald-400">{`${online} Online`}</span> · {`${members.length} total`}
      </p>
      {failure && <LoadFailure text={failure} onRetry={() => onRetry?.()} className="px-1" />}
      {memberGroups(members).map((group) => (
        <section key={group.role} className="mb-3">
          <h4 className="mb-1 text-[10px] font-bold uppercase tracking-wider text-slate-500">{group.heading}</h4>
          {group.members.map((member) => {
            const activity = activityText(member);
            const canMessage = currentUser !== null && member.id !== currentUser.id && onOpenDM !== undefined;
            return (
              <div
                key={member.id}
                className={`group relative flex cursor-pointer items-center gap-2 rounded-md px-2 py-1 hover:bg-slate-800/50 ${member.isOnline ? '' : 'opacity-50'}`}
                onClick={() => onOpenProfile(member)}
                data-testid="member-row"
              >
                <UserAvatar src={member.avatarUrl} name={member.displayName} role={member.role} size="md" isOnline={member.isOnline} showPresence />
                {/* The name has the row's width; the badge goes on the line below, with the activity. */}
                <div className="min-w-0 flex-1">
                  <span className={`block truncate text-sm font-medium ${member.isOnline ? (ONLINE_NAME[member.role] ?? 'text-slate-300') : 'text-slate-500'}`} title={member.displayName}>
                    {member.displayName}
                  </span>
                  {(member.role === 'admin' || activity) && (
                    <div className="flex items-center gap-1">
                      {member.role === 'admin' && <span className="shrink-0 whitespace-nowrap rounded bg-red-500/15 px-1 text-[9px] font-bold text-red-300">Orvel Manager</span>}
                      {activity && <p className="truncate text-[10px] text-slate-400" title={activity}>{activity}</p>}
                    </div>
                  )}
                </div>
                {/* Over the row's end while pointed at, so that they take no room from the name. */}
                <div className="absolute right-1 top-1/2 flex -translate-y-1/2 gap-0.5 rounded bg-slate-900/90 opacity-0 focus-within:opacity-100 group-hover:opacity-100">
                  <button
                    type="button"
                    title={`View ${member.displayName}'s profile`}
                    className="rounded p-1 text-slate-400 hover:bg-slate-700 hover:text-white"
                    onClick={(event) => {
                      event.stopPropagation();
                      onOpenProfile(member);
                    }}
                  >
                    <Icon name="user" className="h-3.5 w-3.5" />
                  </button>
                  {canMessage && (
                    <button
                      type="button"
                      title={`Direct message ${member.displayName}`}
                      className="rounded p-1 text-slate-400 hover:bg-slate-700 hover:text-white"
                      onClick={(event) => {
                        event.stopPropagation();
                        onOpenDM(member.id);
                      }}
                    >
                      <Icon name="message" className="h-3.5 w-3.5" />
                    </button>
                  )}
                </div>
              </div>
            );
          })}
        </section>
      ))}
    </aside>
  );
});
