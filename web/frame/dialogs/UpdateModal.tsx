// Offers the newer launcher release the shell found and has the native side download it, swap
// the executable and restart.
import { useEffect, useState } from 'react';
import type { LauncherRelease } from '../api/types';
import { messageOrFallback } from '../auth/auth_rules';
import type { UnlistenFn } from '../native/bridge';
import type { LauncherUpdateProgressPayload } from '../native/types';
import { nativeUpdater } from '../native/wrappers';
import { Backdrop } from '../ui/Backdrop';
import { Icon } from '../ui/Icon';
import { LongText } from '../ui/LongText';
import { formatUpdateSize, progressBarPercent, stageText } from './update_rules';

export interface UpdateModalProps {
  isOpen: boolean;
  onClose: () => void;
  currentVersion: string;
  release: LauncherRelease | null;
}

// The shell keeps this dialog mounted, so progress is followed even while it is hidden.
// onError must keep its identity (a state setter), or the subscription is renewed.
function useUpdateProgress(onError: (error: string) => void) {
  const [progress, setProgress] = useState<LauncherUpdateProgressPayload | null>(null);

  useEffect(() => {
    let unmounted = false;
    let unlisten: UnlistenFn | null = null;
    nativeUpdater
      .onProgress((payload) => {
        setProgress(payload);
        if (payload.error) onError(payload.error);
      })
      .then(
        (stop) => {
          // The subscription may complete after the dialog is gone.
          if (unmounted) stop();
          else unlisten = stop;
        },
        () => undefined,
      );
    return () => {
      unmounted = true;
      unlisten?.();
    };
  }, [onError]);

  return [progress, setProgress] as const;
}

export function UpdateModal({ isOpen, onClose, currentVersion, release }: UpdateModalProps) {
  const [applying, setApplying] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [progress, setProgress] = useUpdateProgress(setError);

  if (!isOpen || !release) return null;
  const target = release;

  async function applyUpdate() {
    setError(null);
    // A retry must not start from the last attempt's figures.
    setProgress(null);
    setApplying(true);
    try {
      // On success the launcher restarts and no answer comes back.
      const sha256 = typeof target.sha256 === 'string' && target.sha256 !== '' ? target.sha256 : null;
      await nativeUpdater.applyUpdate(target.downloadUrl, target.version, sha256, target.sizeBytes);
    } catch (failure) {
      setApplying(false);
      setError(messageOrFallback(failure, 'Failed to apply update'));
    }
  }

  const notes = release.releaseNotes?.trim() ? release.releaseNotes : 'General improvements and bug fixes.';

  return (
    <Backdrop label="Update Available" widthClass="max-w-lg">
      <div className="rounded-2xl border border-border bg-surface p-6 shadow-2xl">
        <div className="flex items-start justify-between gap-4">
          <div>
            <div className="flex items-center gap-2">
              <Icon name="download" className="h-5 w-5 text-primary" />
              <h2 className="text-lg font-bold text-white">Update Available</h2>
              <span className="rounded-full bg-primary/15 px-2 py-0.5 text-xs font-bold text-primary">v{release.version}</span>
            </div>
            <p className="mt-1 text-sm text-slate-400">Current version: v{currentVersion}</p>
          </div>
          {!applying && (
            <button type="button" aria-label="Close" title="Close" onClick={onClose} className="rounded-lg p-1 text-slate-400 hover:bg-surfaceHover hover:text-white">
              <Icon name="x" />
            </button>
          )}
        </div>

        {error && (
          <div role="alert" className="mt-4 flex items-start gap-2 rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300">
            <Icon name="alert" className="mt-0.5 h-4 w-4 shrink-0" />
            <span>{error}</span>
          </div>
        )}

        <h3 className="mt-4 text-sm font-semibold text-slate-200">What&apos;s New in v{release.version}</h3>
        <LongText text={notes} testId="release-notes" className="mt-2 max-h-48 overflow-y-auto whitespace-pre-wrap rounded-lg border border-border bg-background p-3 text-sm text-slate-300" />

        {applying && progress && (
          <div className="mt-4 space-y-2">
            <div className="flex items-center justify-between text-sm">
              <span className="flex items-center gap-2 text-slate-200">
                <Icon name="loader" />
                {stageText(progress.stage)}
              </span>
              <span className="font-semibold text-white">{Math.round(progress.percentage)}%</span>
            </div>
            <div className="h-2 overflow-hidden rounded-full bg-background">
              <div role="progressbar" aria-valuenow={Math.round(progress.percentage)} aria-valuemin={0} aria-valuemax={100} className="h-full rounded-full bg-primary transition-all" style={{ width: `${progressBarPercent(progress.percentage)}%` }} />
            </div>
            <div className="flex justify-between text-xs text-slate-400">
              <span>{formatUpdateSize(progress.bytesDownloaded)} downloaded</span>
              {progress.totalBytes > 0 && <span>Total: {formatUpdateSize(progress.totalBytes)}</span>}
            </div>
          </div>
        )}

        {!applying && release.sizeBytes > 0 && (
          <p className="mt-4 text-xs text-slate-400">Download size: {formatUpdateSize(release.sizeBytes)} • Seamless in-place restart</p>
        )}

        <div className="mt-6 flex items-center justify-end gap-2">
          {applying ? (
            <p className="text-sm text-slate-400">Please wait while the update is applied...</p>
          ) : (
            <>
              <button type="button" onClick={onClose} className="rounded-lg px-4 py-2 text-sm font-semibold text-slate-300 hover:bg-surfaceHover hover:text-white">
                Later
              </button>
              <button type="button" onClick={() => void applyUpdate()} className="flex items-center gap-2 rounded-lg bg-primary px-4 py-2 text-sm font-bold text-white hover:bg-primary-hover">
                <Icon name="refresh" />
                Update &amp; Restart Now
              </button>
            </>
          )}
        </div>
      </div>
    </Backdrop>
  );
}
