// "Add New Team Member": an account with a temporary password that the administrator types.
import type { FormEvent } from 'react';
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import { Backdrop } from '../../frame/ui/Backdrop';
import { BUTTON, INPUT, LABEL, PANEL, PRIMARY } from '../ui/styles';
import { GLOBAL_ROLES } from './team_rules';
import type { TeamTabState } from './useTeamTab';

export function AddMemberDialog({ team }: { team: TeamTabState }) {
  const form = team.newAccount;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void team.createAccount();
  };
  return (
    <Backdrop label="Add New Team Member" widthClass="max-w-md">
      <form className={PANEL} onSubmit={submit}>
        <div className="flex items-start gap-3">
          <h2 className="flex-1 text-lg font-bold text-white">Add New Team Member</h2>
          <button type="button" aria-label="Close" className="rounded-md p-1 text-slate-400 hover:text-white" onClick={team.closeAddMember}>
            <Icon name="x" />
          </button>
        </div>
        <label htmlFor="new-member-email" className={`${LABEL} mt-4`}>
          Email Address
        </label>
        <input id="new-member-email" type="email" required className={INPUT} placeholder="teammate@studio.example" value={form.email} onChange={(event) => team.setNewAccount({ email: event.target.value })} />
        <label htmlFor="new-member-name" className={`${LABEL} mt-3`}>
          Display Name
        </label>
        <input id="new-member-name" required className={INPUT} placeholder="Rin Okafor (Level Designer)" value={form.displayName} onChange={(event) => team.setNewAccount({ displayName: event.target.value })} />
        <label htmlFor="new-member-password" className={`${LABEL} mt-3`}>
          Temporary Password
        </label>
        <input id="new-member-password" type="password" required autoComplete="new-password" className={INPUT} value={form.password} onChange={(event) => team.setNewAccount({ password: event.target.value })} />
        <label htmlFor="new-member-role" className={`${LABEL} mt-3`}>
          Initial Global Role
        </label>
        <select id="new-member-role" className={INPUT} value={form.globalRole} onChange={(event) => team.setNewAccount({ globalRole: event.target.value })}>
          {GLOBAL_ROLES.map((role) => (
            <option key={role.value} value={role.value}>
              {role.look.newAccountLabel}
            </option>
          ))}
        </select>
        <ErrorLine text={team.createError} className="mt-4" />
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" className={BUTTON} onClick={team.closeAddMember}>
            Cancel
          </button>
          <button type="submit" className={PRIMARY} disabled={team.creating}>
            {team.creating && <Icon name="loader" className="h-4 w-4 animate-spin" />}
            Create Account
          </button>
        </div>
      </form>
    </Backdrop>
  );
}
