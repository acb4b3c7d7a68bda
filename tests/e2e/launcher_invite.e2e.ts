// Joining a friend's live match from a game invite in the real launcher: the invite card of an
// installed title offers "Join & Play", which hands the session to the loopback game server and
// starts the installed build with --tovren-join-session= carrying that session.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { vantrelTitle } from './support/vantrel_title.ts';
import { signInThroughDialog } from './support/sign_in.ts';

const SESSION_ID = 'e2e-live-7';

// The installed game: it notes its arguments and environment, asks the game server for the
// pending join, and ends.
const GAME_SCRIPT = `#!/usr/bin/env node
const fs = require('node:fs');
const port = process.env.TOVREN_LAUNCHER_PORT;
const note = (pendingJoin) => fs.writeFileSync(__dirname + '/started.json', JSON.stringify({
  argv: process.argv.slice(2),
  joinSession: process.env.TOVREN_LAUNCHER_JOIN_SESSION ?? null,
  pendingJoin,
}));
fetch('http://127.0.0.1:' + port + '/api/pending-join').then((reply) => reply.json()).then(note, (error) => note(String(error))).finally(() => setTimeout(() => process.exit(0), 500));
`;

describe('joining a live match from a game invite in the real launcher', { timeout: 180000 }, () => {
  let gameDir: string;

  const fixture = useLauncherFixture({
    tray: true,
    notifications: true,
    async prepare({ session, api }) {
      // Vantrel is already installed: its folder, its installed.json and the title's state.
      const installDir = join(session.env.XDG_DATA_HOME!, 'TovrenGames', 'Games', 'vantrel');
      gameDir = join(installDir, 'Vantrel');
      await mkdir(gameDir, { recursive: true });
      await writeFile(join(gameDir, 'Vantrel'), GAME_SCRIPT);
      await chmod(join(gameDir, 'Vantrel'), 0o755);
      const installed = { appId: 'vantrel', channel: 'playtest', version: '0.0.62', buildNumber: 62, installDir, executablePath: join(gameDir, 'Vantrel'), installedAt: '2026-09-17T23:46:33Z' };
      await writeFile(join(installDir, 'installed.json'), JSON.stringify(installed, null, 2));
      const configDir = join(session.env.XDG_CONFIG_HOME!, 'TovrenGames');
      await mkdir(configDir, { recursive: true });
      await writeFile(join(configDir, 'apps_state.json'), JSON.stringify({ vantrel: { appId: 'vantrel', installedVersion: '0.0.62', installedBuildNumber: 62 } }, null, 2));

      api.state.apps.push(
        vantrelTitle({
          userAccessLevel: 'playtester',
          packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel', defaultArgs: [], channels: { playtest: { version: '0.0.62', buildNumber: 62, downloadUrl: 'https://downloads.test/v.zip', sizeBytes: 1, releaseNotes: '', updatedAt: '2026-09-17T23:46:33Z' } } },
        }),
      );
      // Ann hosts a match and has invited Pat to it.
      const ann = api.state.addUser({ id: 'user_ann', email: 'ann@tovren.test', password: 'ann-password', displayName: 'Ann Host', globalRole: 'user' });
      api.state.friendships.push({ id: 'friendship_ann', requesterId: ann.id, addresseeId: 'user_player', status: 'accepted' });
      api.state.conversations.push({ id: 'conv_invite', isGroup: false, participantIds: [ann.id, 'user_player'], readCounts: {}, createdAt: api.state.now() });
      api.state.dmMessages.push({
        id: 'dm_invite',
        conversationId: 'conv_invite',
        senderId: ann.id,
        senderName: 'Ann Host',
        senderAvatarUrl: null,
        content: `TOVREN_INVITE:{"appId":"vantrel","appName":"Vantrel","channel":"playtest","buildNumber":62,"sessionId":"${SESSION_ID}"}`,
        createdAt: api.state.now(),
      });
    },
  });

  test('"Join & Play" starts the installed build with the invite\'s session', async () => {
    const { api, launcher: { page } } = fixture;
    await signInThroughDialog(page, PLAYER.email, PLAYER.password, PLAYER.displayName);

    await page.getByRole('button', { name: /Direct Messages/ }).first().click();
    await page.locator('[data-conversation-id="conv_invite"]').getByText('🎮 Game Invite').waitFor({ timeout: 30000 });
    await page.locator('[data-conversation-id="conv_invite"]').click();
    const card = page.getByTestId('invite-card');
    await card.getByText('Installed & Ready to Play').waitFor({ timeout: 30000 });
    await card.getByText('🎮 Live Match / Session').waitFor();
    await card.getByRole('button', { name: 'Join & Play' }).click();

    const started = join(gameDir, 'started.json');
    await waitUntil('the game to start', () => existsSync(started), 30000);
    await waitUntil('the game to note what it was given', async () => (await readFile(started, 'utf8')).length > 0, 10000);
    const seen = JSON.parse(await readFile(started, 'utf8'));
    assert.ok(seen.argv.includes(`--tovren-join-session=${SESSION_ID}`), seen.argv.join(' '));
    assert.equal(seen.joinSession, SESSION_ID);
    assert.deepEqual(seen.pendingJoin, { appId: 'vantrel', sessionId: SESSION_ID });
    await waitUntil('the activity to name the game', () => (api.state.presence.get('user_player')?.activity as { text?: string } | null)?.text === 'Playing Vantrel', 20000);
    assert.equal((api.state.presence.get('user_player')?.activity as { sessionId?: string }).sessionId, SESSION_ID);
  });
});
