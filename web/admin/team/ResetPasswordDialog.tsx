// "Reset User Password": a generated password the administrator may edit, copy and save.
import type { FormEvent } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { Backdrop } from '../../frame/ui/Backdrop';
import { BUTTON, MONO_INPUT, PANEL, PRIMARY } from '../ui/styles';
import type { TeamTabState } from './useTeamTab';

export function ResetPasswordDialog({ team }: { team: TeamTabState }) {
  const { reset } = team;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void team.saveResetPassword();
  };
  return (
    <Backdrop label="Reset User Password" widthClass="max-w-md">
      <form className={PANEL} onSubmit={submit}>
        <div className="flex items-start gap-3">
          <h2 className="flex-1 text-lg font-bold text-white">Reset User Password</h2>
          <button type="button" aria-label="Close" className="rounded-md p-1 text-slate-400 hover:text-white" onClick={team.closeReset}>
            <Icon name="x" />
          </button>
        </div>
        <p className="mt-2 text-sm text-slate-300">{`Set a new password for ${reset.target?.displayName ?? ''} (${reset.target?.email ?? ''}).`}</p>
        <div className="mt-4 flex gap-2">
          <input aria-label="New password" required autoComplete="off" spellCheck={false} className={MONO_INPUT} value={reset.password} onChange={(event) => team.setResetPassword(event.target.value)} />
          <button type="button" className={BUTTON} onClick={team.generateResetPassword}>
            Generate Random
          </button>
          <button type="button" className={BUTTON} onClick={() => void team.copyResetPassword()}>
            {reset.copied ? 'Copied!' : 'Copy'}
          </button>
        </div>
        <p className="mt-2 text-xs text-slate-400">Copy this password and share it with the team member.</p>
        {reset.error && (
          <p role="alert" className="mt-3 text-sm text-rose-400">
            {reset.error}
          </p>
        )}
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" className={BUTTON} onClick={team.closeReset}>
            Cancel
          </button>
          <button type="submit" className={PRIMARY} disabled={reset.saving}>
            {reset.saving && <Icon name="loader" className="h-4 w-4 animate-spin" />}
            Save New Password
          </button>
        </div>
      </form>
    </Backdrop>
  );
}
