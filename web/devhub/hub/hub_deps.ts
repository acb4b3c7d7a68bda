// What the hub hands its source-control and engine hooks: the latest inputs, read when an
// operation runs rather than when it was created.
import type { Activity, CurrentUser } from '../../frame/api/types';
import type { AppLocalState, LauncherSettings } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import type { Provider } from './hub_rules';

interface HubInputs {
  app: CatalogApp;
  settings: LauncherSettings;
  currentUser: CurrentUser | null;
  provider: Provider;
}

export interface HubDeps {
  inputs: () => HubInputs;
  // The title's record with the hub's own writes applied.
  stateNow: () => AppLocalState;
  saveState: (fields: Partial<AppLocalState>) => void;
  setStatus: (text: string | null) => void;
  reportActivity: (activity: Activity) => void;
}
