// The assistant side panel: a stand-in until the assistant is built.
import { useEffect } from 'react';
import type { Activity, AppLocalState, CatalogApp, CurrentUser, LauncherSettings } from '../frame';

export interface AssistantPanelProps {
  isOpen: boolean;
  onClose: () => void;
  onOpenSettings: (tab?: string) => void;
  selectedApp: CatalogApp | null;
  currentUser: CurrentUser | null;
  personaMode: 'player' | 'developer';
  initialPrompt: string | null;
  onClearInitialPrompt: () => void;
  apps: CatalogApp[];
  settings: LauncherSettings;
  appStates: Record<string, AppLocalState>;
  onSelectApp: (appId: string) => void;
  onNavigateView: (view: string) => void;
  onSetActivity: (activity: Activity | null) => void;
}

export function AssistantPanel({ isOpen, onClose, initialPrompt, onClearInitialPrompt }: AssistantPanelProps) {
  useEffect(() => {
    if (isOpen && initialPrompt) onClearInitialPrompt();
  }, [isOpen, initialPrompt, onClearInitialPrompt]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && onClose();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  if (!isOpen) return null;
  return (
    <aside role="complementary" aria-label="Copilot AI" className="fixed bottom-0 right-0 top-0 z-[52] w-96 border-l border-border bg-surface p-5 shadow-2xl">
      <div className="flex items-center justify-between">
        <h2 className="font-bold text-white">Copilot AI</h2>
        <button type="button" onClick={onClose} className="text-sm text-slate-400 hover:text-white">
          Close
        </button>
      </div>
    </aside>
  );
}
