// The title page's developer tab: a stand-in until the developer hub is built.
import type { Activity, AppLocalState, CatalogApp, CurrentUser, LauncherSettings } from '../frame';

export interface DeveloperHubProps {
  app: CatalogApp;
  settings: LauncherSettings;
  appState: AppLocalState;
  onUpdateAppState: (state: AppLocalState) => Promise<void>;
  onUpdateSettings: (settings: LauncherSettings) => Promise<void>;
  currentUser: CurrentUser | null;
  onSetActivity: (activity: Activity | null) => void;
  initialHubTab: 'engine' | 'tasks' | 'feedback';
  onOpenAiAssistant: (prompt?: string) => void;
  onOpenAdmin?: () => void;
}

export function DeveloperHub({ app, initialHubTab }: DeveloperHubProps) {
  return (
    <section className="p-8" data-testid="developer-hub" data-hub-tab={initialHubTab}>
      <h2 className="text-xl font-bold text-white">{app.name} Developer Hub</h2>
    </section>
  );
}
