// Playtester feedback as the model reads it.
import type { FeedbackItem } from '../../frame/api/types';
import { failed, NO_GAME, resolveGame, succeeded, textParam } from './tool_rules';
import type { ToolRule } from './tool_types';

const LISTED_ITEMS = 10;

function filterFeedback(items: FeedbackItem[], status: string, category: string): FeedbackItem[] {
  return items.filter(
    (item) => (status === '' || status === 'all' || item.status === status) && (category === '' || category === 'all' || item.category === category),
  );
}

export const listFeedback: ToolRule = async (call, context, services) => {
  const game = resolveGame(context, textParam(call.parameters, 'gameId'));
  if (!game) return failed(call, NO_GAME);
  const items = filterFeedback(await services.api.getDeveloperFeedback(game.id), textParam(call.parameters, 'status'), textParam(call.parameters, 'category'));
  return succeeded(call, `Retrieved ${items.length} feedback items for ${game.name}.`, {
    total: items.length,
    items: items.slice(0, LISTED_ITEMS).map(({ id, title, category, status, userName, createdAt }) => ({ id, title, category, status, userName, createdAt })),
  });
};
