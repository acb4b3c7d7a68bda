// The launcher update dialog: a stand-in until the update dialog is built.
import type { LauncherRelease } from '../api/types';
import { Backdrop } from '../ui/Backdrop';

export interface UpdateModalProps {
  isOpen: boolean;
  onClose: () => void;
  currentVersion: string;
  release: LauncherRelease | null;
}

export function UpdateModal({ isOpen, onClose, currentVersion, release }: UpdateModalProps) {
  if (!isOpen) return null;
  return (
    <Backdrop label="Launcher Update" onDismiss={onClose}>
      <div className="rounded-2xl border border-border bg-surface p-6">
        <h2 className="font-bold text-white">Launcher Update</h2>
        <p className="mt-2 text-sm text-slate-300">
          v{currentVersion} → {release ? `v${release.version}` : '—'}
        </p>
        <button type="button" onClick={onClose} className="mt-4 text-sm text-slate-400 hover:text-white">
          Close
        </button>
      </div>
    </Backdrop>
  );
}
