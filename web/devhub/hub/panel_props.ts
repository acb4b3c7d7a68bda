// What the hub hands to either source-control panel besides the provider's own state.
import type { CatalogApp } from '../../frame/catalog/types';
import type { LauncherSettings } from '../../frame/native/types';
import type { EngineKind, Provider } from './hub_rules';
import type { EnginesApi } from './useEngines';

export interface SourceControlPanelProps {
  app: CatalogApp;
  settings: LauncherSettings;
  kind: EngineKind;
  engines: EnginesApi;
  configureOpen: boolean;
  onToggleConfigure: () => void;
  onPickProvider: (provider: Provider) => void;
  statusLine: string | null;
  statusHidden: boolean;
  onDiagnose: (errorText: string, action: string) => void;
  onOpenTask: (key: string) => void;
  onSummary?: () => void;
}
