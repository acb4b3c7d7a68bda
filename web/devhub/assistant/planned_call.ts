// What a call that waits for Run will do, said on its card in the launcher's own words before
// the user decides, and the launcher as it was then: Run acts on the title, workspace and
// settings the card named, even if another title was selected or a setting changed while the
// card waited. Model-written values (a task's title, description, key) are never part of the
// sentences; they follow them as quoted data.
import type { CatalogApp } from '../../frame/catalog/types';
import type { AppLocalState, LauncherSettings } from '../../frame/native/types';
import { savedKvscDir } from '../hub/hub_rules';
import { KANBAN_COLUMNS } from '../board/board_tables';
import { godotExecutableFor, opensInGodot, unrealEditorFor, unrealProjectFileFor } from './editor_tools';
import { BOARD_TOOLS } from './panel_rules';
import type { CardTerms, QuotedField } from './tool_runs';
import { checksKvsc, p4PortFor, p4UserFor, syncProviderFor } from './source_tools';
import { boardCategory, boardPriority } from './task_tools';
import { resolveGame, textParam } from './tool_rules';
import type { AgentToolCall, AgentToolContext } from './tool_types';

export interface PlannedCall {
  terms: CardTerms;
  game: CatalogApp | null;
  state: AppLocalState;
  settings: LauncherSettings;
}

type PlanContext = Pick<AgentToolContext, 'apps' | 'selectedApp' | 'appStates' | 'settings' | 'currentUser'>;

const FAILS = 'so Run will fail and change nothing.';
const ON_YOUR_COMPUTER = 'This action works on your computer.';

function boardTerms(call: AgentToolCall, game: CatalogApp): CardTerms {
  const param = (key: string) => textParam(call.parameters, key);
  const board = `the ${game.name} task board`;
  if (call.tool === 'create_kanban_task') {
    const description = param('description');
    const quoted: QuotedField[] = [{ label: 'Title', text: param('title') }];
    if (description !== '') quoted.push({ label: 'Description', text: description });
    const said = `Creates a task on ${board}: category ${boardCategory(param('category'))}, priority ${boardPriority(param('priority'))}, status todo${description === '' ? ', no description' : ''}.`;
    return { said: [said], quoted };
  }
  const task: QuotedField = { label: 'Task', text: param('taskKeyOrId') };
  const status = param('status');
  if (KANBAN_COLUMNS.some((column) => column.id === status)) return { said: [`Moves a task on ${board} to ${status}; nothing else of it changes.`], quoted: [task] };
  return { said: [`Asks to move a task on ${board} to a status the board has no column for, ${FAILS}`], quoted: [task, { label: 'Status', text: status }] };
}

function syncSentence(game: CatalogApp, state: AppLocalState, settings: LauncherSettings, context: PlanContext): string {
  if (syncProviderFor(game, state) === 'kvsc') {
    const folder = savedKvscDir(game, state);
    return folder ? `Syncs the kvsc workspace of ${game.name} in ${folder} to the latest revision.` : `${game.name} has no kvsc workspace folder set, ${FAILS}`;
  }
  const client = state.selectedWorkspace;
  if (!client) return `${game.name} has no Perforce workspace selected, ${FAILS}`;
  const user = p4UserFor(settings, context.currentUser, '');
  return `Syncs the Perforce workspace ${client} of ${game.name} from ${p4PortFor(settings)}${user ? ` as ${user}` : ''} to the latest revision.`;
}

function launchSentence(game: CatalogApp, state: AppLocalState, settings: LauncherSettings): string {
  const args = game.developmentConfig?.customArgs ?? [];
  const withArgs = args.length > 0 ? ` with the arguments ${args.join(' ')}` : '';
  if (opensInGodot(game)) {
    const folder = savedKvscDir(game, state);
    return folder ? `Opens the project folder ${folder} of ${game.name} in the Godot editor ${godotExecutableFor(state, settings)}${withArgs}.` : `${game.name} has no local project folder set, ${FAILS}`;
  }
  const project = unrealProjectFileFor(game, state);
  return project ? `Opens the project ${project} of ${game.name} in the Unreal editor ${unrealEditorFor(game, settings)}${withArgs}.` : `${game.name} has no .uproject file set, ${FAILS}`;
}

function checkSentence(call: AgentToolCall, game: CatalogApp | null, settings: LauncherSettings, context: PlanContext): string {
  if (checksKvsc(textParam(call.parameters, 'provider'), game)) {
    const cli = settings.kvscExecutablePath ? ` ${settings.kvscExecutablePath}` : '';
    const gui = settings.kvscGuiExecutablePath;
    return gui ? `Checks whether the kvsc command-line tool${cli} and the kvsc app ${gui} are installed.` : `Checks whether the kvsc command-line tool${cli} is installed.`;
  }
  return `Checks the connection to the Perforce server ${p4PortFor(settings)} as ${p4UserFor(settings, context.currentUser, 'perforce')}.`;
}

function machineTerms(call: AgentToolCall, game: CatalogApp | null, state: AppLocalState, settings: LauncherSettings, context: PlanContext): CardTerms {
  if (call.tool === 'check_source_control') return { said: [checkSentence(call, game, settings, context), ON_YOUR_COMPUTER], quoted: [] };
  if (!game) return { said: [`No title is selected, ${FAILS}`], quoted: [] };
  const said: string[] = [];
  if (call.tool !== 'launch_editor') said.push(syncSentence(game, state, settings, context));
  if (call.tool !== 'sync_workspace') said.push(launchSentence(game, state, settings));
  return { said: [...said, ON_YOUR_COMPUTER], quoted: [] };
}

export function planCall(call: AgentToolCall, context: PlanContext): PlannedCall {
  // A source-control check names no title of its own.
  const game = resolveGame(context, call.tool === 'check_source_control' ? '' : textParam(call.parameters, 'gameId'));
  const state = (game && context.appStates[game.id]) || { appId: game?.id ?? '' };
  const { settings } = context;
  const terms = !BOARD_TOOLS.has(call.tool) ? machineTerms(call, game, state, settings, context) : game ? boardTerms(call, game) : { said: [`No title is selected, ${FAILS}`], quoted: [] };
  return { terms, game, state, settings };
}

// The context a confirmed call runs in: the title, its workspace and the settings its card named
// are the only ones it can reach.
export function pinnedContext(context: AgentToolContext, plan: PlannedCall): AgentToolContext {
  const { game } = plan;
  return { ...context, apps: game ? [game] : [], selectedApp: game, appStates: game ? { [game.id]: plan.state } : {}, settings: plan.settings };
}
