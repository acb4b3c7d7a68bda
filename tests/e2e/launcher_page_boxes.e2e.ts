// The page's alert, confirm and prompt in the real window open the launcher's own boxes: titled
// with the launcher's name, never with the page's internal address, and answered from the
// keyboard as the player would.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { WINDOW_TITLE } from './support/launcher.ts';
import { useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { sendKey, windowIds } from './support/x11.ts';

// Keycodes of Xvfb's default keymap.
const KEYS = { n: 57, o: 32, Return: 36, Escape: 9 } as const;

describe('the page\'s own boxes in the real window', { timeout: 120_000 }, () => {
  const fixture = useLauncherFixture({ webApi: false });

  async function windowTree(): Promise<string> {
    const { stdout } = await promisify(execFile)('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: fixture.session.env.DISPLAY } });
    return stdout;
  }

  // Opens a box by the page's own call in a later task (the call blocks the page until it is
  // answered), waits for its window, answers with `keys` and gives back what the page got.
  async function answerBox(call: string, keys: number[]): Promise<unknown> {
    const { page } = fixture.launcher;
    const display = fixture.session.env.DISPLAY!;
    const before = new Set(await windowIds(display, WINDOW_TITLE));
    await page.evaluate(`setTimeout(() => { window.__boxAnswer = ${call}; }, 0)`);
    let box = 0;
    await waitUntil('the box on the display', async () => {
      box = (await windowIds(display, WINDOW_TITLE)).find((id) => !before.has(id)) ?? 0;
      return box !== 0;
    });
    const tree = await windowTree();
    assert.doesNotMatch(tree, /tovren:\/\/|JavaScript/, 'no window names the page\'s address');
    for (const key of keys) await sendKey(display, box, key, 0);
    await waitUntil('the box gone', async () => !(await windowIds(display, WINDOW_TITLE)).includes(box));
    return page.evaluate('window.__boxAnswer');
  }

  test('a prompt, titled with the launcher\'s name, gives the page what was typed', async () => {
    // Playwright tries to dismiss a box over DevTools when nobody listens for it; the player
    // answers here.
    fixture.launcher.page.on('dialog', () => undefined);
    assert.equal(await answerBox(`prompt('Reason or feedback for denying this submission:', '')`, [KEYS.n, KEYS.o, KEYS.Return]), 'no');
    assert.equal(await answerBox(`prompt('Channel name', 'general')`, [KEYS.Escape]), null);
  });

  test('a confirm is true on OK and false on Escape; an alert is answered with OK', async () => {
    assert.equal(await answerBox(`confirm('Are you sure you want to delete this task?')`, [KEYS.Return]), true);
    assert.equal(await answerBox(`confirm('Are you sure you want to delete this task?')`, [KEYS.Escape]), false);
    assert.equal(await answerBox(`alert('Saved') ?? 'answered'`, [KEYS.Return]), 'answered');
  });
});
