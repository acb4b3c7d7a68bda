// The page's workers in Debian's Chromium: started from blobs of their scripts, they run under
// the page's content-security policy with their network closed, so fetching the stand-in web
// API (another origin, which the page itself may reach), importing from plain http and
// evaluating a string all fail inside the worker that reads a long channel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CHAT_APP, seedChannel, VIEWER } from '../webapi/big_worlds.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage } from './support/page_session.ts';
import { assertWorkerShutIn, nextWorker } from './support/worker_policy.ts';

const fixture = usePageFixture();

test('the list worker cannot fetch another origin, import from plain http or evaluate a string', async () => {
  seedChannel(fixture.api.state, 2_000);
  const viewer = fixture.api.state.findUser(VIEWER.id)!;
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(VIEWER.email),
    tovren_launcher_user: JSON.stringify({ id: viewer.id, email: viewer.email, displayName: viewer.displayName, globalRole: viewer.globalRole, projectAccess: {}, tovrenBucks: 0 }),
  });
  const { page } = session;
  try {
    const started = nextWorker(page);
    await page.locator(`[data-testid=library] button[data-app-id="${CHAT_APP}"]`).click();
    await page.getByRole('tab', { name: /Chat$/ }).click();
    await assertWorkerShutIn(await started, new URL(fixture.server.url).origin, fixture.api.origin);
    assert.equal(fixture.api.log.filter((entry) => entry.pathname === '/worker-was-here').length, 0);
    // And it read the channel: its last message is drawn.
    await page.getByTestId('chat-message').last().waitFor();
  } finally {
    await session.close();
  }
});
