// What a tool run is given and what it gives back.
import type { Activity, CurrentUser } from '../../frame/api/types';
import type { ApiClient } from '../../frame/api/client';
import type { AppLocalState, LauncherSettings, P4SyncProgressPayload } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import type { nativeEngines, nativeKvsc, nativeP4 } from '../../frame/native/wrappers';
import type { AgentToolCall } from '../../frame/ai/ai_tool_calls';
import type { AgentPersona } from '../../frame/ai/ai_tool_prompt';

export type { AgentToolCall };

export interface AgentToolResult {
  id: string;
  tool: string;
  success: boolean;
  message?: string;
  error?: string;
  data?: unknown;
}

export interface AgentToolContext {
  apps: CatalogApp[];
  selectedApp: CatalogApp | null;
  appStates: Record<string, AppLocalState>;
  settings: LauncherSettings;
  currentUser: CurrentUser | null;
  personaMode?: AgentPersona;
  onSelectApp: (appId: string) => void;
  onNavigateView: (view: string) => void;
  onSetActivity: (activity: Activity) => void;
}

// The web API and native calls the tools may make. There is deliberately no custom-command
// launch: no tool ever runs a command line.
export interface ToolServices {
  api: Pick<ApiClient, 'getDeveloperTasks' | 'createDeveloperTask' | 'updateDeveloperTask' | 'getDeveloperFeedback'>;
  p4: Pick<typeof nativeP4, 'testConnection' | 'syncProject'>;
  kvsc: Pick<typeof nativeKvsc, 'checkStatus' | 'sync'>;
  engines: Pick<typeof nativeEngines, 'launchGodot' | 'launchUnreal'>;
  onP4Progress: (handler: (event: P4SyncProgressPayload) => void) => Promise<() => void>;
}

export type ToolRule = (call: AgentToolCall, context: AgentToolContext, services: ToolServices) => Promise<AgentToolResult>;
