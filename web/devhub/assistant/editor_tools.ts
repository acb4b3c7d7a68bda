// The editor tools: open the title's project in Godot or the Unreal editor, alone or after a
// sync. Titles of any other engine take the Unreal path; no custom command is ever run.
import type { AppLocalState, LauncherSettings } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { savedKvscDir } from '../hub/hub_rules';
import { syncWorkspace } from './source_tools';
import { failed, NO_GAME, resolveGame, succeeded, textParam } from './tool_rules';
import type { AgentToolResult, ToolRule } from './tool_types';

const BUILTIN_GODOT_TITLE = 'vantrel';
const DEFAULT_UNREAL_VERSION = '5.4';

export function opensInGodot(app: CatalogApp): boolean {
  return app.id === BUILTIN_GODOT_TITLE || app.developmentConfig?.engine === 'godot';
}

export function godotExecutableFor(state: AppLocalState, settings: LauncherSettings): string {
  return state.selectedGodotPath || settings.godotExecutablePath || 'godot';
}

export function unrealEditorFor(app: CatalogApp, settings: LauncherSettings): string {
  return settings.unrealEnginePaths?.[app.developmentConfig?.engineVersion || DEFAULT_UNREAL_VERSION] || 'UnrealEditor';
}

const isAbsolutePath = (path: string) => /^([\\/]|[A-Za-z]:)/.test(path);

function joinWorkspacePath(root: string, relative: string): string {
  return `${root.replace(/[\\/]+$/, '')}/${relative.replace(/^[\\/]+/, '')}`;
}

// The hub saves the chosen project file relative to the workspace root, so a relative saved
// file is joined to that root like the title's own project path is.
export function unrealProjectFileFor(app: CatalogApp, state: AppLocalState): string {
  const root = state.localPathOverride || '';
  const saved = state.projectFileOverride || '';
  if (saved) return root && !isAbsolutePath(saved) ? joinWorkspacePath(root, saved) : saved;
  const relative = app.developmentConfig?.projectRelativePath || '';
  return root && relative ? joinWorkspacePath(root, relative) : relative;
}

export const launchEditor: ToolRule = async (call, context, services) => {
  const game = resolveGame(context, textParam(call.parameters, 'gameId'));
  if (!game) return failed(call, NO_GAME);
  const state = context.appStates[game.id] ?? { appId: game.id };
  const args = game.developmentConfig?.customArgs ?? [];
  const report = (engine: string) => context.onSetActivity({ type: 'developing', text: `Editing ${game.name} (${engine})`, appId: game.id, joinable: false });
  if (opensInGodot(game)) {
    const folder = savedKvscDir(game, state);
    if (!folder) return failed(call, `No local workspace path configured for ${game.name}. Configure your workspace root in Developer Hub first.`);
    const user = context.currentUser;
    const pid = await services.engines.launchGodot(godotExecutableFor(state, context.settings), folder, args, game.id, user?.id, user?.displayName);
    report('Godot');
    return succeeded(call, `Godot Editor launched for ${game.name} (Process PID ${pid}).`, { pid, engine: 'Godot' });
  }
  const project = unrealProjectFileFor(game, state);
  if (!project) return failed(call, `No .uproject path configured for ${game.name}. Configure your workspace in Developer Hub first.`);
  const pid = await services.engines.launchUnreal(unrealEditorFor(game, context.settings), project, args, game.id);
  report('Unreal');
  return succeeded(call, `Unreal Engine Editor launched for ${game.name} (Process PID ${pid}).`, { pid, engine: 'Unreal' });
};

const stepText = (step: AgentToolResult) => (step.success ? step.message : step.error ?? step.message) ?? '';

export function combinedStepMessage(steps: AgentToolResult[]): string {
  return steps.map(stepText).join(' -> ');
}

// Each step runs through the same failure wrapping as a call of its own, so a thrown sync
// still lets the launch run.
export function syncAndLaunchEditor(runStep: (rule: ToolRule, tool: string, id: string) => Promise<AgentToolResult>): ToolRule {
  return async (call, context) => {
    if (!resolveGame(context, textParam(call.parameters, 'gameId'))) return failed(call, NO_GAME);
    const sync = await runStep(syncWorkspace, 'sync_workspace', `${call.id}_sync`);
    const launch = await runStep(launchEditor, 'launch_editor', `${call.id}_launch`);
    return {
      id: call.id,
      tool: call.tool,
      success: sync.success && launch.success,
      message: combinedStepMessage([sync, launch]),
      data: { sync: sync.data, launch: launch.data },
    };
  };
}
