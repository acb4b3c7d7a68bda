// The settings dialog: a stand-in until the settings dialog is built.
import type { CurrentUser, LauncherRelease } from '../api/types';
import type { LauncherSettings } from '../native/types';
import type { SettingsTab } from '../shell/navigation';
import { Backdrop } from '../ui/Backdrop';

export interface SettingsModalProps {
  settings: LauncherSettings;
  initialTab: SettingsTab;
  onSaveSettings: (settings: LauncherSettings) => Promise<void>;
  onClose: () => void;
  onOpenChangePassword: () => void;
  currentVersion: string;
  availableUpdate: LauncherRelease | null;
  onOpenUpdate: () => void;
  onCheckUpdate: () => void;
  currentUser: CurrentUser | null;
  onUpdateUser: (user: CurrentUser) => void;
}

export function SettingsModal({ initialTab, onClose }: SettingsModalProps) {
  return (
    <Backdrop label="Settings">
      <div className="rounded-2xl border border-border bg-surface p-6" data-settings-tab={initialTab}>
        <h2 className="font-bold text-white">Settings</h2>
        <button type="button" onClick={onClose} className="mt-4 text-sm text-slate-400 hover:text-white">
          Close
        </button>
      </div>
    </Backdrop>
  );
}
