// "Game Collaborators & Access": invite by e-mail address or user id, and the list of who has
// access to the title.
import { Icon } from '../../frame/ui/Icon';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import { UserAvatar } from '../../frame/people/UserAvatar';
import { BADGE, INPUT, PRIMARY, SECTION, SECTION_TITLE } from '../ui/styles';
import { MessageBar } from '../ui/MessageBar';
import { ACCESS_LEVELS, type CollaboratorsState, type TitleCollaborator } from './useCollaborators';

const LEVEL_COLOURS: Record<string, string> = {
  admin: 'border-rose-500/40 bg-rose-500/10 text-rose-300',
  developer: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300',
};
const OTHER_LEVEL = 'border-blue-500/40 bg-blue-500/10 text-blue-300';

export function CollaboratorPanel({ appId, state }: { appId: string; state: CollaboratorsState }) {
  const blank = state.inviteText.trim() === '';
  return (
    <section className={SECTION}>
      <div className="flex items-center justify-between gap-2">
        <h3 className={SECTION_TITLE}>
          <Icon name="users" className="h-4 w-4 text-blue-400" />
          Game Collaborators &amp; Access ({state.collaborators.length})
        </h3>
        <span className="text-[11px] text-slate-500">Private to title owner &amp; invited users</span>
      </div>
      <p className="mt-1 text-xs text-slate-400">Invite other players to playtest your private game or add developers to work on source control and engine builds.</p>
      <div className="mt-3 flex gap-2">
        <input
          aria-label="Player email address or User ID"
          className={INPUT}
          placeholder="Player email address or User ID..."
          value={state.inviteText}
          onChange={(event) => state.setInviteText(event.target.value)}
        />
        <select aria-label="Access level" className={`${INPUT} w-56`} value={state.inviteLevel} onChange={(event) => state.setInviteLevel(event.target.value)}>
          {ACCESS_LEVELS.map((level) => (
            <option key={level.value} value={level.value}>
              {level.label}
            </option>
          ))}
        </select>
        <button type="button" className={`${PRIMARY} shrink-0`} disabled={state.inviting || blank} onClick={() => void state.grant(appId)}>
          {state.inviting ? <Icon name="loader" className="h-4 w-4 animate-spin" /> : <Icon name="userPlus" className="h-4 w-4" />}
          Add Access
        </button>
      </div>
      {state.message && (
        <div className="mt-2">
          <MessageBar message={state.message} testId="collaborator-message" />
        </div>
      )}
      <div className="mt-3 max-h-56 space-y-1.5 overflow-y-auto" data-testid="collaborator-list">
        {state.loading ? (
          <p className="flex items-center gap-2 text-xs text-slate-400">
            <Icon name="loader" className="h-3.5 w-3.5 animate-spin" />
            Loading collaborators...
          </p>
        ) : state.collaborators.length === 0 ? (
          <p className="text-xs text-slate-500">No additional collaborators added yet. Use the form above to grant access.</p>
        ) : (
          <WindowedColumn items={state.collaborators} keyOf={collaboratorKey} estimateSize={COLLABORATOR_ROW_PX} gap={6} renderRow={(entry) => <CollaboratorRow entry={entry} onRevoke={() => void state.revoke(appId, entry.userId)} />} />
        )}
      </div>
    </section>
  );
}

// A collaborator's row before it was drawn, and the gap under it.
const COLLABORATOR_ROW_PX = 58;
const collaboratorKey = (entry: TitleCollaborator) => entry.userId;

function CollaboratorRow({ entry, onRevoke }: { entry: TitleCollaborator; onRevoke: () => void }) {
  return (
    <div className="flex items-center gap-3 rounded-lg border border-border bg-background px-3 py-2" data-testid="collaborator-row">
      <UserAvatar src={entry.avatarUrl} name={entry.displayName || undefined} size="md" />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5 text-sm font-semibold text-white">
          {entry.displayName}
          {entry.isOwner && <span className={`${BADGE} border-amber-500/40 bg-amber-500/10 text-amber-300`}>Owner</span>}
        </div>
        <div className="truncate text-[11px] text-slate-500">{entry.email}</div>
      </div>
      <span className={`${BADGE} ${LEVEL_COLOURS[entry.accessLevel] ?? OTHER_LEVEL}`}>{entry.accessLevel}</span>
      {!entry.isOwner && (
        <button type="button" title="Revoke access" aria-label={`Revoke access for ${entry.displayName}`} className="rounded p-1 text-slate-400 hover:bg-rose-500/10 hover:text-rose-300" onClick={onRevoke}>
          <Icon name="trash" className="h-4 w-4" />
        </button>
      )}
    </div>
  );
}
