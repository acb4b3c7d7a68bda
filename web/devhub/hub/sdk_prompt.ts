// The prompt a game developer hands to a coding agent to build the game's client for the
// launcher's loopback server. Only the title's name and id vary.
import type { CatalogApp } from '../../frame/catalog/types';

const ADDRESS = 'http://127.0.0.1:27088';

export function buildIntegrationPrompt(app: Pick<CatalogApp, 'name' | 'id'>): string {
  const id = app.id;
  const session = `{ "appId": "${id}", "sessionId": "<lobby-id>", "maxPlayers": 4, "currentPlayers": 1, "isJoinable": true, "status": "In Lobby" }`;
  const beacon = `{ "appId": "${id}", "sessionId": "<lobby-id>", "currentPlayers": 1, "maxPlayers": 4, "mode": "Co-op", "region": "NA-East", "message": "Need players!" }`;
  const feedback = `{ "appId": "${id}", "category": "bug", "title": "...", "content": "...", "metadata": { "fps": 60, "map": "..." } }`;
  // The paths are the ones the loopback server really serves; the feedback route forwards the
  // body with the player's token and fills in only a missing source and app id.
  return [
    '# Orvel (Tovren Launcher) Local Loopback IPC Integration Prompt',
    `You are integrating the game "${app.name}" (appId: "${id}") with Orvel's zero-dependency Local Loopback HTTP Server.`,
    `When Orvel launches the game or editor, it runs a local HTTP server on \`${ADDRESS}\` (or env var \`TOVREN_LAUNCHER_PORT\`) and injects:`,
    '- `TOVREN_LAUNCHER_PORT=27088`',
    `- \`TOVREN_LAUNCHER_APP_ID=${id}\``,
    '- `TOVREN_LAUNCHER_USER_ID=<player-uuid>`',
    '- `TOVREN_LAUNCHER_DISPLAY_NAME=<player-name>`',
    '',
    `Please implement a lightweight, non-blocking client module for our game engine/language that talks to \`${ADDRESS}\`:`,
    '1. Player Identity (`GET /api/identity`): Returns `{"userId", "displayName", "email"}`. Use this to auto-populate the player\'s profile name.',
    `2. Advertise Multiplayer Session (\`POST /api/session\`): Send \`${session}\` when hosting a match, or \`DELETE /api/session\` when leaving.`,
    '3. Poll Pending Party Joins (`GET /api/pending-join`): Poll every 2s; if `sessionId` is non-null, auto-connect the player to that lobby!',
    `4. Broadcast Matchmaking Callout Beacon (\`POST /api/match-beacon\`): Send \`${beacon}\` to alert all Orvel users & award Tovren Bucks bounties. Call \`POST /api/match-joined\` with \`{ "sessionId": "<lobby-id>" }\` when a joiner connects.`,
    `5. In-Game F8 Bug & Feedback Reporter (\`POST /api/feedback\`): Send \`${feedback}\`—Orvel forwards it with the signed-in player's token and fills in a missing appId from the active session!`,
  ].join('\n');
}
