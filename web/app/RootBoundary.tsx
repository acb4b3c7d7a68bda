// The page's last resort: an error that no view's own boundary caught (the shell itself) shows
// this in place of a blank window, with "Reload", which starts the page again. The native side
// keeps running meanwhile.
import type { ReactNode } from 'react';
import { ErrorBoundary, type FallbackProps } from 'react-error-boundary';

function Failure({ error }: FallbackProps) {
  const detail = error instanceof Error ? error.message : '';
  return (
    <div role="alert" data-testid="page-failure" className="flex h-screen w-screen flex-col items-center justify-center gap-3 bg-background p-6 text-center text-slate-100">
      <p className="text-lg font-semibold text-white">The launcher ran into a problem.</p>
      {detail !== '' && <p className="max-w-lg break-words text-sm text-slate-400">{detail}</p>}
      <button type="button" onClick={() => window.location.reload()} className="mt-2 rounded-lg bg-primary px-5 py-2 text-sm font-semibold text-white hover:bg-primary-hover">
        Reload
      </button>
    </div>
  );
}

export function RootBoundary({ children }: { children: ReactNode }) {
  return (
    <ErrorBoundary FallbackComponent={Failure} onError={(error, info) => console.error('The launcher page failed:', error, info.componentStack ?? '')}>
      {children}
    </ErrorBoundary>
  );
}
