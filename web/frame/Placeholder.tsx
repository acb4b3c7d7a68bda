// Shown until the application shell is built: the catalogue the client delivers and a minimal
// sign-in, so the page's foundation can be exercised end to end.
import { useEffect, useState, type FormEvent } from 'react';
import { apiClient } from './api/client';
import type { CurrentUser } from './api/types';
import type { CatalogApp } from './catalog/types';

export function Placeholder() {
  const [apps, setApps] = useState<CatalogApp[]>([]);
  const [user, setUser] = useState<CurrentUser | null>(() => apiClient.getCurrentUser());
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    void apiClient.fetchApps().then((list) => live && setApps(list));
    if (apiClient.getCurrentUser()) {
      void apiClient.getMe().then((reply) => live && setUser(reply?.user ?? null));
    }
    return () => {
      live = false;
    };
  }, []);

  async function signIn(event: FormEvent) {
    event.preventDefault();
    setBusy(true);
    setError('');
    try {
      setUser((await apiClient.login(email, password)).user);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  }

  return (
    <main className="flex h-screen flex-col items-center justify-center gap-6 bg-background text-slate-100">
      <h1 data-testid="placeholder-title" className="text-2xl font-semibold">
        Tovren Launcher
      </h1>
      <ul data-testid="catalog" className="flex gap-3 text-sm">
        {apps.map((app) => (
          <li key={app.id} className="rounded-lg border border-border bg-surface px-3 py-1">
            {app.name}
          </li>
        ))}
      </ul>
      {user ? (
        <p data-testid="signed-in" className="text-sm">
          Signed in as {user.displayName || user.email}
        </p>
      ) : (
        <form onSubmit={signIn} className="flex gap-2 text-sm">
          <input aria-label="Email" value={email} onChange={(e) => setEmail(e.target.value)} className="rounded bg-surface px-2 py-1" />
          <input aria-label="Password" type="password" value={password} onChange={(e) => setPassword(e.target.value)} className="rounded bg-surface px-2 py-1" />
          <button type="submit" disabled={busy} className="rounded bg-primary px-3 py-1 hover:bg-primary-hover">
            Sign In
          </button>
          {error && <span role="alert" className="text-red-400">{error}</span>}
        </form>
      )}
    </main>
  );
}
