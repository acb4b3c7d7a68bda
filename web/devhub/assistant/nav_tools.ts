// The two tools that only ask the shell to show something else.
import { failed, succeeded, textParam } from './tool_rules';
import type { ToolRule } from './tool_types';

export const switchGame: ToolRule = async (call, context) => {
  const raw = textParam(call.parameters, 'gameNameOrId');
  const wanted = raw.toLowerCase().trim();
  // Every name contains the empty text, so no value picks the first title.
  const app = context.apps.find((entry) => entry.id.toLowerCase() === wanted || (entry.name ?? '').toLowerCase().includes(wanted));
  if (!app) {
    const names = context.apps.map((entry) => entry.name).join(', ');
    return failed(call, `Could not find a game matching "${raw}". Available games: ${names}.`);
  }
  context.onSelectApp(app.id);
  return succeeded(call, `Switched active game to "${app.name}".`, { gameId: app.id, gameName: app.name });
};

// The shell ignores a view it does not know; the tool does not check.
export const navigateView: ToolRule = async (call, context) => {
  const view = textParam(call.parameters, 'view').toLowerCase().trim();
  context.onNavigateView(view);
  return succeeded(call, `Navigated to ${view} section.`, { view });
};
