// The feedback dialog: a stand-in until the feedback dialog is built.
import type { CurrentUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { Backdrop } from '../ui/Backdrop';

export interface FeedbackModalProps {
  isOpen: boolean;
  onClose: () => void;
  apps: CatalogApp[];
  defaultAppId?: string | null;
  currentUser: CurrentUser | null;
}

export function FeedbackModal({ isOpen, onClose, defaultAppId }: FeedbackModalProps) {
  if (!isOpen) return null;
  return (
    <Backdrop label="Feedback">
      <div className="rounded-2xl border border-border bg-surface p-6" data-app-id={defaultAppId ?? ''}>
        <h2 className="font-bold text-white">Feedback</h2>
        <button type="button" onClick={onClose} className="mt-4 text-sm text-slate-400 hover:text-white">
          Close
        </button>
      </div>
    </Backdrop>
  );
}
