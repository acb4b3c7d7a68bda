// What stands between one view or dialog and the rest of the page: an error thrown while it
// draws (or its chunk that did not load) shows a short notice in its place, with "Try again",
// which mounts it afresh, and the error is logged with the components it passed through. The
// sidebar, the title header and every other view go on working. Nothing of it shows while
// nothing fails.
import type { ReactNode } from 'react';
import { ErrorBoundary, type FallbackProps } from 'react-error-boundary';
import { useOverlayPosition } from './overlay_position';

// Where the notice goes: in the view's place, on a dimmed layer of its own for a dialog, or in a
// corner for a panel that does not cover the page.
export type FailureLayout = 'view' | 'dialog' | 'panel';

export interface ViewBoundaryProps {
  // The view's name as the user knows it ("Settings", "Direct Messages").
  name: string;
  layout?: FailureLayout;
  // Offered beside "Try again" when the part can be closed (a dialog).
  onClose?: () => void;
  children: ReactNode;
}

function failureText(name: string): string {
  return `${name} could not be shown.`;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : typeof error === 'string' ? error : '';
}

function Notice({ name, error, onRetry, onClose }: { name: string; error: unknown; onRetry: () => void; onClose?: () => void }) {
  const detail = messageOf(error);
  return (
    <div role="alert" data-testid="view-failure" data-view={name} className="mx-auto max-w-md rounded-xl border border-red-500/40 bg-surface p-5 text-center shadow-2xl">
      <p className="text-sm font-semibold text-white">{failureText(name)}</p>
      {detail !== '' && <p className="mt-2 break-words text-xs text-slate-400">{detail}</p>}
      <div className="mt-4 flex justify-center gap-2">
        <button type="button" onClick={onRetry} className="rounded-lg bg-primary px-4 py-2 text-sm font-semibold text-white hover:bg-primary-hover">
          Try again
        </button>
        {onClose && (
          <button type="button" onClick={onClose} className="rounded-lg border border-border px-4 py-2 text-sm font-semibold text-slate-200 hover:bg-surfaceHover">
            Close
          </button>
        )}
      </div>
    </div>
  );
}

function DialogLayer({ children }: { children: ReactNode }) {
  return <div className={`${useOverlayPosition()} inset-0 z-50 flex items-center justify-center bg-black/70 p-4`}>{children}</div>;
}

export function ViewBoundary({ name, layout = 'view', onClose, children }: ViewBoundaryProps) {
  const fallback = ({ error, resetErrorBoundary }: FallbackProps) => {
    const notice = <Notice name={name} error={error} onRetry={resetErrorBoundary} onClose={onClose} />;
    if (layout === 'dialog') return <DialogLayer>{notice}</DialogLayer>;
    if (layout === 'panel') return <div className="fixed bottom-6 right-6 z-[52]">{notice}</div>;
    return <div className="p-6">{notice}</div>;
  };
  return (
    <ErrorBoundary fallbackRender={fallback} onError={(error, info) => console.error(`${name} could not be shown:`, error, info.componentStack ?? '')}>
      {children}
    </ErrorBoundary>
  );
}
