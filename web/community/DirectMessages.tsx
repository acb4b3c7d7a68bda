// The direct-message view: a stand-in until the community features are built.
import { useEffect } from 'react';
import type { Activity, AppLocalState, CatalogApp, CurrentUser, LauncherSettings } from '../frame';

export interface DirectMessagesProps {
  currentUser: CurrentUser | null;
  targetRecipientId: string | null;
  onClearTargetRecipient: () => void;
  apps: CatalogApp[];
  appStates: Record<string, AppLocalState>;
  onSelectApp: (appId: string) => void;
  onSetActivity: (activity: Activity | null) => void;
  settings: LauncherSettings;
  currentActivity: Activity | null;
  onOpenAiAssistant: (prompt?: string) => void;
}

export function DirectMessages({ targetRecipientId, onClearTargetRecipient }: DirectMessagesProps) {
  useEffect(() => {
    if (targetRecipientId) onClearTargetRecipient();
  }, [targetRecipientId, onClearTargetRecipient]);
  return (
    <section className="p-8" data-testid="direct-messages">
      <h1 className="text-2xl font-bold text-white">Direct Messages</h1>
    </section>
  );
}
