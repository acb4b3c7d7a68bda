// Changes the signed-in account's password.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { apiClient } from '../api/client';
import type { CurrentUser } from '../api/types';
import { Backdrop } from '../ui/Backdrop';
import { Icon } from '../ui/Icon';
import { useMountedRef } from '../ui/useMountedRef';
import { checkNewPassword, messageOrFallback } from './auth_rules';

const FIELD = 'w-full rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-100 outline-none focus:border-primary';
const CLOSE_AFTER_CHANGE_MS = 1500;

export function ChangePasswordModal({ currentUser, onClose }: { currentUser: CurrentUser | null; onClose: () => void }) {
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const [reveal, setReveal] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const kind = reveal ? 'text' : 'password';
  // The dialog may be closed while the change is under way; its answer then changes nothing here.
  const mounted = useMountedRef();

  useEffect(() => () => {
    if (closeTimer.current) clearTimeout(closeTimer.current);
  }, []);

  async function submit(event: FormEvent) {
    event.preventDefault();
    setError(null);
    const problem = checkNewPassword(next, confirm);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    try {
      await apiClient.changePassword(current, next);
      if (!mounted.current) return;
      setDone(true);
      closeTimer.current = setTimeout(onClose, CLOSE_AFTER_CHANGE_MS);
    } catch (failure) {
      setError(messageOrFallback(failure, 'Failed to update password'));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Backdrop label="Change Password">
      <div className="rounded-2xl border border-border bg-surface p-6 shadow-2xl">
        <div className="flex items-start justify-between gap-4">
          <div>
            <h2 className="flex items-center gap-2 text-lg font-bold text-white">
              <Icon name="lock" /> Change Password
            </h2>
            <p className="mt-1 text-sm text-slate-400">Account: {currentUser?.email}</p>
          </div>
          <button type="button" aria-label="Close" title="Close" onClick={onClose} className="rounded-lg p-1 text-slate-400 hover:bg-surfaceHover hover:text-white disabled:opacity-50">
            <Icon name="x" />
          </button>
        </div>
        {done ? (
          <div className="mt-6 text-center">
            <div className="mx-auto flex h-12 w-12 items-center justify-center rounded-full bg-emerald-500/20 text-emerald-400">
              <Icon name="check" className="h-6 w-6" />
            </div>
            <h3 className="mt-3 font-bold text-white">Password Updated!</h3>
            <p className="mt-1 text-sm text-slate-400">Your new password is now active in the studio cloud.</p>
          </div>
        ) : (
          <form onSubmit={(e) => void submit(e)} className="mt-4 space-y-3">
            <label className="block text-xs font-semibold text-slate-300">
              Current Password
              <span className="relative mt-1 block">
                <input type={kind} required value={current} onChange={(e) => setCurrent(e.target.value)} placeholder="Enter current password" className={`${FIELD} pr-9`} />
                <button type="button" aria-label={reveal ? 'Hide passwords' : 'Show passwords'} onClick={() => setReveal(!reveal)} className="absolute right-2 top-1/2 -translate-y-1/2 text-slate-400 hover:text-white">
                  <Icon name={reveal ? 'eyeOff' : 'eye'} />
                </button>
              </span>
            </label>
            <label className="block text-xs font-semibold text-slate-300">
              New Password (min. 6 characters)
              <input type={kind} required minLength={6} value={next} onChange={(e) => setNext(e.target.value)} placeholder="Enter new password" className={`mt-1 ${FIELD}`} />
            </label>
            <label className="block text-xs font-semibold text-slate-300">
              Confirm New Password
              <input type={kind} required minLength={6} value={confirm} onChange={(e) => setConfirm(e.target.value)} placeholder="Re-type new password" className={`mt-1 ${FIELD}`} />
            </label>
            {error && (
              <div role="alert" className="rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300">
                {error}
              </div>
            )}
            <div className="flex justify-end gap-2 pt-2">
              <button type="button" onClick={onClose} className="rounded-lg border border-border px-4 py-2 text-sm text-slate-300 hover:bg-surfaceHover disabled:opacity-50">
                Cancel
              </button>
              <button type="submit" disabled={busy} className="flex items-center gap-2 rounded-lg bg-primary px-4 py-2 text-sm font-bold text-white hover:bg-primary-hover disabled:opacity-60">
                {busy && <Icon name="loader" />}
                {busy ? 'Updating...' : 'Update Password'}
              </button>
            </div>
          </form>
        )}
      </div>
    </Backdrop>
  );
}
