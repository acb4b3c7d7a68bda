// Signs an existing account in, or registers a new playtester account. A sign-in whose token
// or account record the launcher could not keep says so before the dialog closes: the player is
// signed in for this session only and would otherwise find himself signed out at the next start.
import { useState, type FormEvent } from 'react';
import { apiClient } from '../api/client';
import type { CurrentUser } from '../api/types';
import { secretStore } from '../secrets/secret_store';
import { pageStore } from '../storage/page_storage';
import { CURRENT_USER_KEY } from '../storage/user_keys';
import { Backdrop } from '../ui/Backdrop';
import { Icon } from '../ui/Icon';
import { checkSignIn, messageOrFallback, sessionOnlyText, type LoginMode } from './auth_rules';

const TEXTS: Record<LoginMode, { heading: string; description: string; submit: string; busy: string; footer: string; link: string; fallback: string }> = {
  login: {
    heading: 'Studio Authentication',
    description: 'Sign in with your email and password to synchronize assigned game catalogs and updates.',
    submit: 'Sign In',
    busy: 'Authenticating with Cloudflare...',
    footer: 'Joining as a playtester?',
    link: 'Create an account',
    fallback: 'Authentication failed',
  },
  register: {
    heading: 'Playtester Registration',
    description: 'Create a playtester account to download, play, and test internal studio game builds.',
    submit: 'Create Playtester Account',
    busy: 'Creating Account...',
    footer: 'Already have an account?',
    link: 'Sign in',
    fallback: 'Registration failed',
  },
};

const BULLETS = '••••••••••••';
const FIELD = 'w-full rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-100 outline-none focus:border-primary';

export interface LoginModalProps {
  onLoginSuccess: (user: CurrentUser) => void;
  onClose: () => void;
  allowClose?: boolean;
  // Why the dialog opened, when the page must say it ("Your session has ended. Sign in again.").
  notice?: string | null;
}

export function LoginModal({ onLoginSuccess, onClose, allowClose = true, notice = null }: LoginModalProps) {
  const [mode, setMode] = useState<LoginMode>('login');
  const [email, setEmail] = useState('');
  const [displayName, setDisplayName] = useState('');
  const [password, setPassword] = useState('');
  const [confirmPassword, setConfirmPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // A sign-in whose token was not kept, until the player has read why.
  const [sessionOnly, setSessionOnly] = useState<{ user: CurrentUser; text: string } | null>(null);
  const texts = TEXTS[mode];

  function finish(user: CurrentUser) {
    onLoginSuccess(user);
    onClose();
  }

  function switchMode(next: LoginMode) {
    setMode(next);
    setError(null);
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    setError(null);
    const checked = checkSignIn({ mode, email, password, confirmPassword });
    if ('error' in checked) {
      setError(checked.error);
      return;
    }
    setBusy(true);
    try {
      const name = displayName.trim();
      const reply =
        mode === 'login' ? await apiClient.login(checked.email, password) : await apiClient.register(checked.email, password, name === '' ? undefined : name);
      // The launcher says it is signed in only once the account is kept (or why it is not).
      const notKept = (await secretStore.whenKept('web_api_token')) ?? (await pageStore.whenKept(CURRENT_USER_KEY));
      if (notKept !== null) setSessionOnly({ user: reply.user, text: sessionOnlyText(notKept) });
      else finish(reply.user);
    } catch (failure) {
      setError(messageOrFallback(failure, texts.fallback));
    } finally {
      setBusy(false);
    }
  }

  if (sessionOnly) {
    return (
      <Backdrop label={texts.heading}>
        <div className="rounded-2xl border border-border bg-surface p-6 shadow-2xl">
          <h2 className="text-lg font-bold text-white">{texts.heading}</h2>
          <p role="alert" data-testid="session-only-notice" className="mt-4 rounded-lg border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-amber-200">
            {sessionOnly.text}
          </p>
          <button type="button" onClick={() => finish(sessionOnly.user)} className="mt-4 w-full rounded-lg bg-primary px-4 py-2.5 text-sm font-bold text-white hover:bg-primary-hover">
            Continue
          </button>
        </div>
      </Backdrop>
    );
  }

  return (
    <Backdrop label={texts.heading}>
      <form onSubmit={(e) => void submit(e)} className="rounded-2xl border border-border bg-surface p-6 shadow-2xl">
        <div className="flex items-start justify-between gap-4">
          <div>
            <h2 className="text-lg font-bold text-white">{texts.heading}</h2>
            <p className="mt-1 text-sm text-slate-400">{texts.description}</p>
          </div>
          {allowClose && (
            <button type="button" aria-label="Close" title="Close" onClick={onClose} className="rounded-lg p-1 text-slate-400 hover:bg-surfaceHover hover:text-white">
              <Icon name="x" />
            </button>
          )}
        </div>

        {notice && (
          <p role="status" data-testid="login-notice" className="mt-4 rounded-lg border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-amber-200">
            {notice}
          </p>
        )}

        <div className="mt-4 grid grid-cols-2 gap-1 rounded-lg bg-background p-1 text-sm">
          {(['login', 'register'] as const).map((option) => (
            <button
              key={option}
              type="button"
              aria-pressed={mode === option}
              onClick={() => switchMode(option)}
              className={`rounded-md px-3 py-1.5 font-semibold ${mode === option ? 'bg-primary text-white' : 'text-slate-400 hover:text-white'}`}
            >
              {option === 'login' ? 'Sign In' : 'Create Account'}
            </button>
          ))}
        </div>

        <div className="mt-4 space-y-3">
          <label className="block text-xs font-semibold text-slate-300">
            Email Address
            <input type="email" required value={email} onChange={(e) => setEmail(e.target.value)} placeholder="player@studio.example" className={`mt-1 ${FIELD}`} />
          </label>
          {mode === 'register' && (
            <label className="block text-xs font-semibold text-slate-300">
              Display Name / Nickname <span className="font-normal text-slate-500">Optional</span>
              <input value={displayName} onChange={(e) => setDisplayName(e.target.value)} placeholder="NightOwl" className={`mt-1 ${FIELD}`} />
            </label>
          )}
          <label className="block text-xs font-semibold text-slate-300">
            Password
            <input type="password" required value={password} onChange={(e) => setPassword(e.target.value)} placeholder={BULLETS} className={`mt-1 ${FIELD}`} />
          </label>
          {mode === 'register' && (
            <label className="block text-xs font-semibold text-slate-300">
              Confirm Password
              <input type="password" required value={confirmPassword} onChange={(e) => setConfirmPassword(e.target.value)} placeholder={BULLETS} className={`mt-1 ${FIELD}`} />
            </label>
          )}
        </div>

        {error && (
          <div role="alert" className="mt-4 rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300">
            {error}
          </div>
        )}

        <button type="submit" disabled={busy} className="mt-4 flex w-full items-center justify-center gap-2 rounded-lg bg-primary px-4 py-2.5 text-sm font-bold text-white hover:bg-primary-hover disabled:opacity-60">
          {busy && <Icon name="loader" />}
          {busy ? texts.busy : texts.submit}
        </button>

        <p className="mt-4 text-center text-xs text-slate-400">
          {texts.footer}{' '}
          <button type="button" onClick={() => switchMode(mode === 'login' ? 'register' : 'login')} className="font-semibold text-primary hover:underline">
            {texts.link}
          </button>
        </p>
      </form>
    </Backdrop>
  );
}
