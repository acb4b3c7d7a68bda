// A voice call between the real launcher's window (Qt WebEngine, driven over CDP) and the
// built page in Debian's Chromium, through the stand-in web API on loopback: both sides
// connect, audio flows both ways, and the window plays the other side's voice through its
// hidden player, where it can also choose the output device.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser } from 'playwright-core';
import { launchChromium } from './support/browser.ts';
import { PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';
import { serveFolder, type StaticServer } from './support/static_server.ts';
import { audioBytes, CALL_FLAGS, findVoiceEngine, joinVoice, loopbackOnlySkipReason, remoteAudio, voiceState } from './support/voice.ts';
import { signInThroughDialog } from './support/sign_in.ts';

const DIST = join(fileURLToPath(new URL('.', import.meta.url)), '../../web/dist');
// The page in Chromium has the lower id and offers; the window answers.
const PAGE_USER = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };
const WINDOW_USER = { id: 'user_player', displayName: 'Pat Player' };
const CHANNEL = { id: 'chan_standin-quest_voice', name: 'Voice' };

describe('a voice call between the launcher window and a browser page', { skip: loopbackOnlySkipReason(), timeout: 180_000 }, () => {
  let server: StaticServer;
  let browser: Browser;
  let page: PageSession;

  const fixture = useLauncherFixture({
    async prepare({ cleanUp }) {
      server = await serveFolder(DIST);
      cleanUp('closing the page server', () => server.close());
      browser = await launchChromium(CALL_FLAGS);
      cleanUp('closing Chromium', () => browser.close());
      cleanUp('closing the page', () => page?.close());
    },
    // A fake microphone and loopback candidates, for tests only (the shipped flags allow
    // neither); no fake permission prompt, so the launcher itself grants the microphone.
    launcher: {
      env: { QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream --allow-loopback-in-peer-connection' },
      // Beside a call's Chromium the window's first load can take long on a busy machine.
      timeoutMs: 90_000,
    },
  });

  test('both sides connect and carry audio both ways', async () => {
    const { api, launcher: { page: window } } = fixture;
    await signInThroughDialog(window, PLAYER.email, PLAYER.password, WINDOW_USER.displayName);
    await findVoiceEngine(window);

    page = await openPage(browser, `${server.url}/index.html`, {
      tovren_launcher_api_url: api.baseUrl,
      tovren_launcher_token: api.tokenFor(PAGE_USER.email),
      tovren_launcher_user: JSON.stringify(PAGE_USER),
    });
    await page.page.getByTestId('account-name').waitFor();
    await findVoiceEngine(page.page);

    await joinVoice(page.page, CHANNEL, PAGE_USER);
    await joinVoice(window, CHANNEL, WINDOW_USER);

    for (const [side, peer] of [[window, PAGE_USER.id], [page.page, WINDOW_USER.id]] as const) {
      await waitUntil('a connected mesh connection', async () => (await voiceState(side)).connections[peer] === 'connected', 60_000);
      await waitUntil('audio both ways', async () => {
        const bytes = await audioBytes(side, peer);
        return bytes.received > 0 && bytes.sent > 0;
      }, 30_000);
      const first = await audioBytes(side, peer);
      await waitUntil('audio still flowing', async () => {
        const bytes = await audioBytes(side, peer);
        return bytes.received > first.received && bytes.sent > first.sent;
      }, 30_000);
    }

    // The window captured its (fake) microphone, shows the bar and plays the page's voice.
    await waitUntil('the connected bar in the window', async () => (await window.getByTestId('voice-status').textContent()) === 'Voice Connected');
    const voice = await remoteAudio(window, PAGE_USER.id);
    assert.equal(voice?.liveTracks, 1);
    assert.equal(voice?.muted, false);
    assert.equal(voice?.canChooseOutput, true, 'the window\'s players can choose their output device');
    await waitUntil('the window playing the voice', async () => (await remoteAudio(window, PAGE_USER.id))?.paused === false, 15_000);
    const sink = await window.evaluate(async (key) => {
      const element = document.getElementById(`remote-audio-${key}`) as HTMLAudioElement & { setSinkId(id: string): Promise<void>; sinkId: string };
      await element.setSinkId('default');
      return element.sinkId;
    }, PAGE_USER.id);
    assert.equal(sink, 'default');

    await window.getByTitle('Disconnect from voice').click();
    await waitUntil('the page alone again', async () => (await voiceState(page.page)).participants.join() === PAGE_USER.id, 10_000);
    assert.deepEqual((await voiceState(page.page)).connections, {});
    assert.deepEqual(page.errors, []);
  });
});
