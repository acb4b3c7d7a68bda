// The Team & Permissions tab: every account, one account's profile, access and balance, and the
// dialogs to add an account and to reset a password.
import type { CatalogApp } from '../../frame/catalog/types';
import type { CurrentUser } from '../../frame/api/types';
import { BucksIcon } from '../../frame/people/BucksIcon';
import { Icon } from '../../frame/ui/Icon';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import { MessageBar } from '../ui/MessageBar';
import { DANGER, BUTTON, INPUT, LABEL, PRIMARY } from '../ui/styles';
import { AccessMatrix } from './AccessMatrix';
import { AddMemberDialog } from './AddMemberDialog';
import { BucksBox } from './BucksBox';
import { ResetPasswordDialog } from './ResetPasswordDialog';
import { GLOBAL_ROLES, ROLE_CLASSES, formatBucks, roleLook } from './team_rules';
import type { TeamTabState } from './useTeamTab';

export interface TeamTabProps {
  team: TeamTabState;
  apps: CatalogApp[];
  currentUser: CurrentUser | null;
}

// An account's row before it was drawn, and the gap under it.
const ACCOUNT_ROW_PX = 56;
const accountKey = (entry: { id: string }) => entry.id;

const initial = (name: string) => (name.trim()[0] ?? '?').toUpperCase();

export function TeamTab({ team, apps }: TeamTabProps) {
  const account = team.selected;
  const editedLook = roleLook(team.editedRole);
  const roleOptions = GLOBAL_ROLES.some((role) => role.value === team.editedRole) ? GLOBAL_ROLES : [...GLOBAL_ROLES, { value: team.editedRole, look: editedLook }];
  return (
    <div className="grid gap-4 lg:grid-cols-[20rem_1fr]" data-testid="team-tab">
      <section className="rounded-xl border border-border bg-background/60 p-3">
        <h3 className="flex items-center gap-2 px-1 text-sm font-bold text-white">
          {`Team Accounts (${team.accounts.length})`}
          {team.loading && <Icon name="loader" className="h-4 w-4 animate-spin text-slate-400" />}
        </h3>
        <WindowedColumn
          className="mt-2"
          items={team.accounts}
          keyOf={accountKey}
          estimateSize={ACCOUNT_ROW_PX}
          gap={4}
          renderRow={(entry) => {
            const look = roleLook(entry.globalRole);
            return (
              <button
                type="button"
                aria-current={entry.id === team.selectedId}
                data-testid={`team-account-${entry.id}`}
                onClick={() => team.select(entry)}
                className={`flex w-full items-center gap-2 rounded-lg p-2 text-left ${entry.id === team.selectedId ? 'bg-primary/15 ring-1 ring-primary/50' : 'hover:bg-surfaceHover'}`}
              >
                <span className={`flex h-8 w-8 shrink-0 items-center justify-center rounded-full border text-sm font-bold ${ROLE_CLASSES[look.colour]}`}>{initial(entry.displayName)}</span>
                <span className="min-w-0 flex-1">
                  <span className="flex items-center gap-1.5">
                    <span className="truncate text-sm font-semibold text-white">{entry.displayName}</span>
                    <span className={`shrink-0 rounded-full border px-1.5 text-[10px] font-bold ${ROLE_CLASSES[look.colour]}`}>{look.badge}</span>
                  </span>
                  <span className="block truncate text-xs text-slate-400">{entry.email}</span>
                </span>
                <span className="flex items-center gap-1 text-xs text-amber-200" title="Tovren Bucks balance">
                  <BucksIcon className="h-3.5 w-3.5" />
                  {formatBucks(entry.tovrenBucks)}
                </span>
              </button>
            );
          }}
        />
      </section>

      {account ? (
        <section className="space-y-4 rounded-xl border border-border bg-background/60 p-4" data-testid="team-detail">
          <div className="flex flex-wrap items-center gap-3">
            <span className={`flex h-12 w-12 items-center justify-center rounded-full border text-lg font-bold ${ROLE_CLASSES[editedLook.colour]}`}>{initial(team.editedName)}</span>
            <div className="min-w-0 flex-1">
              <p className="truncate text-lg font-bold text-white">{team.editedName}</p>
              <p className="truncate text-sm text-slate-400">{account.email}</p>
            </div>
            <button type="button" className={BUTTON} onClick={() => team.openReset(account)}>
              <Icon name="lock" className="h-3.5 w-3.5" />
              Reset Password
            </button>
            <button type="button" className={DANGER} onClick={() => void team.deleteAccount(account.id)}>
              <Icon name="trash" className="h-3.5 w-3.5" />
              Delete User
            </button>
          </div>
          <div className="grid gap-3 sm:grid-cols-2">
            <div>
              <label htmlFor="team-display-name" className={LABEL}>
                Display Name
              </label>
              <input id="team-display-name" className={INPUT} value={team.editedName} onChange={(event) => team.setEditedName(event.target.value)} />
            </div>
            <div>
              <label htmlFor="team-global-role" className={LABEL}>
                Global Studio Role
              </label>
              <select id="team-global-role" className={INPUT} value={team.editedRole} onChange={(event) => team.setEditedRole(event.target.value)}>
                {roleOptions.map((role) => (
                  <option key={role.value} value={role.value}>
                    {role.look.detailLabel}
                  </option>
                ))}
              </select>
            </div>
          </div>
          <AccessMatrix apps={apps} accessMap={team.accessMap} editedRole={team.editedRole} onSet={team.setAccess} />
          <BucksBox team={team} balance={account.tovrenBucks} />
          <div className="flex flex-wrap items-center gap-3 border-t border-border pt-3">
            <div className="min-w-0 flex-1">{team.saveMessage && <MessageBar message={team.saveMessage} testId="team-save-message" />}</div>
            <button type="button" className={PRIMARY} disabled={team.saving} onClick={() => void team.savePermissions()}>
              {team.saving && <Icon name="loader" className="h-4 w-4 animate-spin" />}
              Save Permissions & Role
            </button>
          </div>
        </section>
      ) : (
        <section className="flex min-h-[16rem] items-center justify-center rounded-xl border border-dashed border-border p-6 text-sm text-slate-400">Select a user to configure permissions.</section>
      )}

      {team.addMemberOpen && <AddMemberDialog team={team} />}
      {team.reset.open && <ResetPasswordDialog team={team} />}
    </div>
  );
}
