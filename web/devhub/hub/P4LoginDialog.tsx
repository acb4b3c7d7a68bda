// Signing in to the Perforce server; the password stays in this form and the native command.
import { useEffect, useRef } from 'react';
import { Backdrop } from '../../frame/ui/Backdrop';
import { DEFAULT_P4_SERVER } from './p4_rules';
import { BUTTON, FIELD, LABEL, PRIMARY_BUTTON } from './ui';

export interface P4LoginDialogProps {
  user: string;
  server: string;
  password: string;
  error: string | null;
  onUser: (text: string) => void;
  onServer: (text: string) => void;
  onPassword: (text: string) => void;
  onCancel: () => void;
  onSubmit: () => void;
}

export function P4LoginDialog(props: P4LoginDialogProps) {
  const userField = useRef<HTMLInputElement>(null);
  const passwordField = useRef<HTMLInputElement>(null);
  useEffect(() => {
    (props.user ? passwordField : userField).current?.focus();
    // Focus once, when the dialog opens.
  }, []);
  return (
    <Backdrop label="Perforce Authentication">
      <form
        noValidate
        className="rounded-2xl border border-slate-700 bg-slate-900 p-6 shadow-xl"
        onSubmit={(event) => {
          event.preventDefault();
          props.onSubmit();
        }}
      >
        <h2 className="text-lg font-bold text-white">Perforce Authentication</h2>
        <p className="mb-4 mt-1 text-sm text-slate-400">Sign in with your Helix Core credentials to access workspaces and sync project assets.</p>
        <label className="mb-3 block">
          <span className={LABEL}>Perforce Username (P4USER)</span>
          <input ref={userField} required className={FIELD} value={props.user} placeholder="e.g. alex.rivera or sam.okafor" onChange={(event) => props.onUser(event.target.value)} />
        </label>
        <label className="mb-3 block">
          <span className={LABEL}>Server Address (P4PORT)</span>
          <input required className={FIELD} value={props.server} placeholder={DEFAULT_P4_SERVER} onChange={(event) => props.onServer(event.target.value)} />
        </label>
        <label className="mb-3 block">
          <span className={LABEL}>Password</span>
          <input ref={passwordField} type="password" autoComplete="current-password" className={FIELD} value={props.password} placeholder="Perforce Password" onChange={(event) => props.onPassword(event.target.value)} />
        </label>
        {props.error && (
          <p role="alert" className="mb-3 whitespace-pre-wrap text-sm text-red-400">
            {props.error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button type="button" className={BUTTON} onClick={props.onCancel}>
            Cancel
          </button>
          <button type="submit" className={PRIMARY_BUTTON}>
            Authenticate
          </button>
        </div>
      </form>
    </Backdrop>
  );
}
