// What a board call will change, said on its card before the user's Run, and the title it is
// then bound to: Run acts on the board the card named, even if another title was selected while
// the card waited.
import type { CatalogApp } from '../../frame/catalog/types';
import { boardCategory, boardPriority } from './task_tools';
import { resolveGame, textParam } from './tool_rules';
import type { AgentToolCall, AgentToolContext } from './tool_types';

export interface PlannedChange {
  change: string;
  game: CatalogApp | null;
}

export function planBoardChange(call: AgentToolCall, context: Pick<AgentToolContext, 'apps' | 'selectedApp'>): PlannedChange {
  const game = resolveGame(context, textParam(call.parameters, 'gameId'));
  const board = game ? `the ${game.name} task board` : 'the task board';
  const param = (key: string) => textParam(call.parameters, key);
  if (call.tool === 'create_kanban_task') {
    return { game, change: `Creates the task "${param('title')}" (${boardCategory(param('category'))}, ${boardPriority(param('priority'))} priority) on ${board}.` };
  }
  return { game, change: `Moves task ${param('taskKeyOrId')} on ${board} to "${param('status')}".` };
}

// The context a confirmed call runs in: the title of its card is the only one it can reach.
export function pinnedContext(context: AgentToolContext, game: CatalogApp | null | undefined): AgentToolContext {
  return game ? { ...context, apps: [game], selectedApp: game } : context;
}
