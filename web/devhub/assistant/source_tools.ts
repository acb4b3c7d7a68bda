// The source-control tools: a health check of Perforce or kvsc, and a sync of the title's
// workspace to the latest revision.
import type { AppLocalState, LauncherSettings } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import type { CurrentUser } from '../../frame/api/types';
import { savedKvscDir } from '../hub/hub_rules';
import { syncCounts } from '../hub/kvsc_rules';
import { DEFAULT_P4_SERVER } from '../hub/p4_rules';
import { failed, NO_GAME, resolveGame, succeeded, textParam } from './tool_rules';
import type { ToolRule, ToolServices } from './tool_types';

const BUILTIN_KVSC_TITLE = 'vantrel';
// How long a finished sync waits for its last progress event, which may arrive after the reply.
const P4_OUTCOME_WAIT_MS = 2000;

// Unlike the hub, a Godot title alone does not make this check pick kvsc.
export function checksKvsc(provider: string, app: CatalogApp | null): boolean {
  if (provider === 'kvsc') return true;
  if (provider === 'perforce') return false;
  return app?.id === BUILTIN_KVSC_TITLE || app?.developmentConfig?.sourceControl === 'kvsc';
}

export function syncProviderFor(app: CatalogApp, state: AppLocalState): 'kvsc' | 'perforce' {
  const chosen = state.sourceControlOverride || app.developmentConfig?.sourceControl || (app.id === BUILTIN_KVSC_TITLE ? 'kvsc' : 'perforce');
  return chosen === 'kvsc' ? 'kvsc' : 'perforce';
}

export function p4PortFor(settings: LauncherSettings): string {
  return settings.p4Port || DEFAULT_P4_SERVER;
}

export function p4UserFor(settings: LauncherSettings, user: CurrentUser | null, fallback: string): string {
  return settings.p4User || user?.displayName || fallback;
}

export const checkSourceControl: ToolRule = async (call, context, services) => {
  const game = resolveGame(context, '');
  const { settings } = context;
  if (checksKvsc(textParam(call.parameters, 'provider'), game)) {
    const status = await services.kvsc.checkStatus(settings.kvscExecutablePath, settings.kvscGuiExecutablePath);
    const message = status.isCliInstalled
      ? `TovrenSourceControl (KVSC) CLI is active (${status.cliVersion || 'Installed'}).`
      : 'KVSC CLI is not detected in path or settings.';
    return { id: call.id, tool: call.tool, success: status.isCliInstalled, message, data: status };
  }
  const port = p4PortFor(settings);
  const status = await services.p4.testConnection(port, p4UserFor(settings, context.currentUser, 'perforce'));
  const message = status.message || `Perforce connection to ${port}: ${status.isReachable ? 'Reachable' : 'Unreachable'}.`;
  return { id: call.id, tool: call.tool, success: status.isReachable, message, data: status };
};

function waitAtMost(promise: Promise<void>, ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<void>((resolve) => (timer = setTimeout(resolve, ms)));
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// The sync command resolves even when p4 reported errors; those come only with the last
// progress event of the title, so the sync listens for it. Null: no errors reported.
async function syncP4(services: ToolServices, appId: string, port: string, user: string, client: string): Promise<string | null> {
  let outcome: string | null | undefined;
  let settle!: () => void;
  const ended = new Promise<void>((resolve) => (settle = resolve));
  const unlisten = await services
    .onP4Progress((event) => {
      if (event.appId !== appId || !event.isDone) return;
      outcome = event.error || null;
      settle();
    })
    .catch(() => () => undefined);
  try {
    await services.p4.syncProject(appId, port, user, client, undefined);
    if (outcome === undefined) await waitAtMost(ended, P4_OUTCOME_WAIT_MS);
  } finally {
    unlisten();
  }
  return outcome ?? null;
}

export const syncWorkspace: ToolRule = async (call, context, services) => {
  const game = resolveGame(context, textParam(call.parameters, 'gameId'));
  if (!game) return failed(call, NO_GAME);
  const state = context.appStates[game.id] ?? { appId: game.id };
  const { settings } = context;
  if (syncProviderFor(game, state) === 'kvsc') {
    const folder = savedKvscDir(game, state);
    if (!folder) return failed(call, 'No KVSC workspace directory configured for this game. Select or clone a workspace in Developer Hub first.');
    const result = await services.kvsc.sync(folder, null, settings.kvscExecutablePath);
    const files = syncCounts(result).downloaded;
    return succeeded(call, `KVSC Sync complete! Updated from Rev #${result.fromRevision} to Rev #${result.toRevision} (${files} files downloaded).`, result);
  }
  const client = state.selectedWorkspace;
  if (!client) return failed(call, `No Perforce workspace selected for ${game.name}. Please select a workspace in Developer Hub first.`);
  const errors = await syncP4(services, game.id, p4PortFor(settings), p4UserFor(settings, context.currentUser, ''), client);
  if (errors) return failed(call, `Perforce sync for ${game.name} ended with errors: ${errors}`);
  return succeeded(call, `Perforce sync completed for ${game.name} (workspace: ${client}).`);
};
