// The administration studio: a stand-in until the studio is built.
import type { CatalogApp, CurrentUser } from '../frame';

export interface AdminStudioProps {
  apps: CatalogApp[];
  onSaveApp: (app: CatalogApp, previousId?: string | null) => Promise<void>;
  onDeleteApp: (appId: string) => void;
  onClose: () => void;
  currentUser: CurrentUser | null;
  initialAppId?: string | null;
  onOpenAiAssistant: (prompt?: string) => void;
}

export function AdminStudio({ onClose }: AdminStudioProps) {
  return (
    <div role="dialog" aria-label="Studio" className="fixed inset-0 z-50 flex items-center justify-center bg-black/70">
      <div className="rounded-2xl border border-border bg-surface p-6">
        <h2 className="font-bold text-white">Studio</h2>
        <button type="button" onClick={onClose} className="mt-4 text-sm text-slate-400 hover:text-white">
          Close
        </button>
      </div>
    </div>
  );
}
