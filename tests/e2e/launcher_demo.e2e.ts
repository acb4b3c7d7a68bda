// `make run` on an unconfigured build, as a newcomer meets it: tools/run-launcher starts the demo
// web service and the launcher pointed at it. Signed in with a printed demo account, the player
// installs the demo game with progress, plays it, and the game reports its session (the
// heartbeat says "Playing Demo Game (1/4)") and sends feedback that the launcher relays to the
// service; the settings name the demo service and its connection test succeeds, a notification
// is taken, a Greenlight vote is credited by the service, a second title installs and plays, and
// an AI feature without a key gives its built-in result. Signing out is a line of the terminal;
// the printed developer account sees a developer's launcher, and Demo Game's developer hub shows
// the workspace the demo prepared and runs the demo game from it, while a Perforce title's hub
// says why it has no server. A second demo is refused and touches nothing of the running one;
// Ctrl-C ends all of the demo. The terminal holds none of the engine's harmless lines. The demo
// keeps to its own folders: the session's own XDG folders stay empty.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, type ChildProcess } from 'node:child_process';
import { readdir, readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import type { Page } from 'playwright-core';
import { BUILD_DIR, SOURCE_DIR, type DesktopSession } from './support/desktop_session.ts';
import { connectToLauncher, freePort } from './support/launcher.ts';
import { useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';
import { signInThroughDialog } from './support/sign_in.ts';

const FEEDBACK = 'The demo game started from the launcher.';

interface DemoRun {
  child: ChildProcess;
  lines: string[];
  exited: Promise<number | null>;
  // Resolves with the first line, seen already or later, that matches.
  line(match: RegExp, timeoutMs?: number): Promise<string>;
}

function startDemo(env: NodeJS.ProcessEnv): DemoRun {
  // A process group of its own, as a terminal's foreground job: Ctrl-C reaches all of it.
  const child = spawn(join(SOURCE_DIR, 'tools/run-launcher'), [BUILD_DIR], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  const lines: string[] = [];
  const waiters: { match: RegExp; resolve: (line: string) => void }[] = [];
  const exited = new Promise<number | null>((resolve) => child.once('exit', (code) => resolve(code)));
  for (const stream of [child.stdout!, child.stderr!]) {
    createInterface({ input: stream }).on('line', (line) => {
      lines.push(line);
      for (const waiter of waiters.splice(0)) {
        if (waiter.match.test(line)) waiter.resolve(line);
        else waiters.push(waiter);
      }
    });
  }
  return {
    child,
    lines,
    exited,
    line(match, timeoutMs = 30000) {
      const seen = lines.find((line) => match.test(line));
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no line ${match} from the demo:\n${lines.join('\n')}`)), timeoutMs);
        waiters.push({
          match,
          resolve: (line) => {
            clearTimeout(timer);
            resolve(line);
          },
        });
      });
    },
  };
}

describe('make run with the demo web service', { timeout: 240000 }, () => {
  // tools/run-launcher brings its own web service and starts the launcher itself.
  const fixture = useLauncherFixture({ tray: false, notifications: false, webApi: false, launcher: false });
  let session: DesktopSession;
  let demo: DemoRun;
  let page: Page;
  let demoDir: string;

  before(async () => {
    ({ session } = fixture);
    demoDir = join(session.root, 'demo');
    const devtools = await freePort();
    demo = startDemo({
      ...session.env,
      TOVREN_DEMO_DIR: demoDir,
      TOVREN_DEMO_PORT: String(await freePort()),
      TOVREN_DEVTOOLS_PORT: String(devtools),
      TOVREN_DEMO_GAME_FEEDBACK: FEEDBACK,
    });
    // Its terminal is what a failure is read with.
    fixture.adoptLauncher({ child: demo.child, stderr: () => demo.lines.join('\n') });
    ({ page } = await connectToLauncher(devtools, demo.exited, 60000));
  });

  test('a printed demo account signs in, installs the demo game with progress, plays it and sends feedback', async () => {
    const account = /^\s+(player@\S+)\s+(\S+)\s+Pat Player, playtester$/.exec(await demo.line(/Pat Player, playtester$/));
    assert.ok(account, 'the demo prints the player account');
    await signInThroughDialog(page, account[1], account[2], 'Pat Player');
    await demo.line(/^\[demo\] Pat Player signed in$/);

    await page.locator('button[data-app-id="demo-game"]').click();
    await page.getByTestId('title-page').and(page.locator('[data-app-id="demo-game"]')).waitFor();
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { __progress: string[] }).__progress = seen;
      new MutationObserver(() => {
        const card = document.querySelector('[data-testid=download-progress]');
        if (card?.textContent && seen.at(-1) !== card.textContent) seen.push(card.textContent);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await page.getByRole('button', { name: /^Install \([\d.]+ [KM]B\)$/ }).click();
    await page.getByTestId('download-progress').waitFor();
    await page.getByRole('button', { name: 'PLAY GAME' }).waitFor({ timeout: 60000 });
    const progress = await page.evaluate(() => (window as unknown as { __progress: string[] }).__progress);
    assert.ok(progress.some((text) => text.startsWith('Downloading...')), progress.join(' | '));
    const game = join(demoDir, 'data', 'TovrenGames', 'Games', 'demo-game', 'DemoGame', 'tovren-demo-game');
    assert.ok(((await stat(game)).mode & 0o111) !== 0, 'the game keeps its execute bit');

    // The game ends on its own once its feedback is answered.
    await page.evaluate(() => {
      const w = window as unknown as { __exits: unknown[]; __TOVREN_INTERNALS__: { listen(e: string, h: (e: { payload: unknown }) => void): Promise<number> } };
      w.__exits = [];
      return w.__TOVREN_INTERNALS__.listen('game-process-exited', (event) => w.__exits.push(event.payload));
    });
    await page.getByRole('button', { name: 'PLAY GAME' }).click();
    await demo.line(/^\[demo\] Pat Player: Playing Demo Game \(1\/4\)$/);
    const feedback = await demo.line(/^\[demo\] feedback from Pat Player about demo-game: /);
    // The title carries the name the game read from the launcher's game server.
    assert.equal(feedback, `[demo] feedback from Pat Player about demo-game: Played by Pat Player: ${FEEDBACK}`);
    await page.waitForFunction(() => (window as unknown as { __exits: unknown[] }).__exits.length > 0);
    const exits = await page.evaluate(() => (window as unknown as { __exits: Record<string, unknown>[] }).__exits);
    assert.equal(exits[0].appId, 'demo-game');
    await demo.line(/^\[demo\] Pat Player: online$/);
  });

  test('the settings name the demo service, whose connection test succeeds, and a test notification is taken', async () => {
    const base = (await readFile(join(demoDir, 'api-url'), 'utf8')).trim();
    const settings = JSON.parse(await readFile(join(demoDir, 'config', 'TovrenGames', 'settings.json'), 'utf8')) as { apiUrl: string };
    assert.equal(settings.apiUrl, base);
    await page.getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await dialog.getByRole('tab', { name: 'Network & Updates' }).click();
    assert.equal(await dialog.locator('#settings-api-url').inputValue(), base);
    await dialog.getByRole('button', { name: 'Test Connection' }).click();
    await dialog.getByRole('status').getByText(/^Connected \(server time: /).waitFor();

    await dialog.getByRole('button', { name: 'Send Test Notification' }).click();
    await dialog.getByRole('status').getByText('Notification sent! Check your Linux desktop notifications.').waitFor();
    await demo.line(/^\[demo\] notification: 🎮 Test Notification: Tovren Launcher: Desktop OS notifications are active!/);
    await dialog.getByTitle('Close', { exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  });

  test('a Greenlight vote shows the pitch\'s own screenshots, reaches the service and is credited there', async () => {
    const balance = page.getByTestId('balance');
    // The balance's icon names the currency first.
    assert.match((await balance.textContent()) ?? '', /\b120$/);
    await page.getByRole('button', { name: /Greenlight Arena/ }).click();
    await page.getByRole('button', { name: 'Start Voting' }).click();
    const voting = page.getByTestId('arena-voting');
    await voting.waitFor();
    const pitchTitle = (await voting.getByRole('heading', { level: 1 }).textContent()) ?? '';
    // No outside trailer: the screenshot of the page's own origin, loaded.
    assert.equal(await voting.locator('iframe').count(), 0);
    const shot = voting.getByRole('img', { name: 'Game Prototype Screenshot' });
    await page.waitForFunction((element) => element instanceof HTMLImageElement && element.complete && element.naturalWidth > 0, await shot.elementHandle());
    assert.match((await shot.getAttribute('src')) ?? '', /^\/images\/[a-z]+-shot1\.jpg$/);

    await voting.getByRole('button', { name: 'I WOULD play this' }).click();
    assert.equal(await demo.line(/^\[demo\] Pat Player would play /), `[demo] Pat Player would play "${pitchTitle}": vote credited, 130 Tovren Bucks`);
    await page.getByTestId('reward-toast').waitFor();
    await page.waitForFunction(() => /\b130$/.test(document.querySelector('[data-testid=balance]')?.textContent ?? ''));
  });

  test('a second title installs its own package and plays', async () => {
    await page.locator('button[data-app-id="sodrick"]').click();
    await page.getByTestId('title-page').and(page.locator('[data-app-id="sodrick"]')).waitFor();
    await page.getByRole('button', { name: /^Install \([\d.]+ [KM]B\)$/ }).click();
    await page.getByRole('button', { name: 'PLAY GAME' }).waitFor({ timeout: 60000 });
    await demo.line(/^\[demo\] download of Sodrick_v0\.0\.37\.zip \(200\)$/);
    const game = join(demoDir, 'data', 'TovrenGames', 'Games', 'sodrick', 'Sodrick', 'sodrick');
    assert.ok(((await stat(game)).mode & 0o111) !== 0, 'the game keeps its execute bit');
    await page.getByRole('button', { name: 'PLAY GAME' }).click();
    await demo.line(/^\[demo\] Pat Player: Playing Sodrick \(1\/4\)$/);
    await demo.line(/^\[demo\] feedback from Pat Player about sodrick: Played by Pat Player: /);
  });

  test('an AI feature without a provider key answers with its built-in result, quietly', async () => {
    await page.getByRole('button', { name: /Browse Catalog/ }).click();
    await page.getByRole('button', { name: 'What Should I Play?' }).click();
    const dialog = page.getByRole('dialog').filter({ hasText: 'Pick Your Vibe' });
    await dialog.getByRole('button', { name: 'Co-Op Squad Play' }).click();
    await dialog.getByText('Handpicked selections from the Tovren Launcher library tailored to your current session.').waitFor();
    await dialog.getByTitle('Close').click();
    // The page's console note of the fallback is one of the lines the demo leaves out (checked
    // with the others once the launcher has ended).
  });

  test('a sign-out is a line; the developer account sees a developer\'s launcher and runs Demo Game from its workspace', async () => {
    await page.getByRole('button', { name: 'Account options' }).click();
    await page.getByRole('menuitem', { name: 'Sign Out' }).click();
    await page.getByRole('dialog', { name: 'Studio Authentication' }).waitFor();
    await demo.line(/^\[demo\] Pat Player signed out$/);

    const account = /^\s+(developer@\S+)\s+(\S+)\s+Dana Developer, developer$/.exec(await demo.line(/Dana Developer, developer$/));
    assert.ok(account, 'the demo prints the developer account');
    await signInThroughDialog(page, account[1], account[2], 'Dana Developer');
    await demo.line(/^\[demo\] Dana Developer signed in$/);
    // The account's role is one the service sends, as the sidebar names it.
    await page.getByTestId('balance').locator('..').getByText('User', { exact: true }).waitFor();

    // A developer's launcher: the persona switch, and in Dev Studio the titles as a developer's.
    await page.getByRole('button', { name: 'Dev Studio' }).click();
    await page.getByText('Studio & Dev Console').waitFor();
    const demoGameRow = page.locator('button[data-app-id="demo-game"]');
    await demoGameRow.getByText('DEV · CUSTOM').waitFor();
    await demoGameRow.click();
    const hub = page.getByTestId('developer-hub');
    await hub.getByRole('heading', { name: 'Launch Custom / Code-First Project' }).waitFor();
    const workspace = join(demoDir, 'workspaces', 'demo-game');
    await hub.getByText(`Workspace: ${workspace}`).waitFor();
    assert.ok(((await stat(join(workspace, 'tovren-demo-game'))).mode & 0o111) !== 0, 'the workspace holds the demo game');

    await page.evaluate(() => {
      const w = window as unknown as { __runExits: unknown[]; __TOVREN_INTERNALS__: { listen(e: string, h: (e: { payload: unknown }) => void): Promise<number> } };
      w.__runExits = [];
      return w.__TOVREN_INTERNALS__.listen('game-process-exited', (event) => w.__runExits.push(event.payload));
    });
    await hub.getByRole('button', { name: 'Run Project', exact: true }).click();
    await hub.getByText('Custom project launched (./tovren-demo-game) with Orvel IPC on port 27088!').waitFor();
    await demo.line(/^\[demo\] Dana Developer: Building Demo Game \(C\+\+ \/ Qt 6\)$/);
    // The game started from the workspace with the launcher's identity: it reads Dana from the
    // game server, reports its session and sends its feedback.
    await demo.line(/^\[demo\] Dana Developer: Playing Demo Game \(1\/4\)$/);
    const feedback = await demo.line(/^\[demo\] feedback from Dana Developer about demo-game: /);
    assert.equal(feedback, `[demo] feedback from Dana Developer about demo-game: Played by Dana Developer: ${FEEDBACK}`);
    await page.waitForFunction(() => (window as unknown as { __runExits: unknown[] }).__runExits.length > 0);
    const exits = await page.evaluate(() => (window as unknown as { __runExits: Record<string, unknown>[] }).__runExits);
    assert.equal(exits[0].appId, 'demo-game');

    // A Perforce title: the demo has no server, and the hub says why beside "Login to P4".
    await page.locator('button[data-app-id="mirelay"]').click();
    await hub.getByRole('button', { name: 'Login to P4' }).waitFor();
    const problem = (await hub.getByTestId('p4-connection-problem').textContent({ timeout: 30000 })) ?? '';
    assert.match(problem, /^(Perforce command line client \(p4\) is not found in PATH\.|No Perforce server answered at ssl:203\.0\.113\.10:1666\. )/);
  });

  test('a second demo is refused before it touches the running one', async () => {
    const settingsFile = join(demoDir, 'config', 'TovrenGames', 'settings.json');
    const before = [await readFile(join(demoDir, 'api-url'), 'utf8'), await readFile(settingsFile, 'utf8')];
    const second = startDemo({ ...session.env, TOVREN_DEMO_DIR: demoDir, TOVREN_DEMO_PORT: String(await freePort()) });
    assert.equal(await second.exited, 1, second.lines.join('\n'));
    assert.match(second.lines.join('\n'), /a launcher is already running in this session .*quit it first/s);
    assert.ok(!second.lines.some((line) => line.startsWith('Demo web service on')), second.lines.join('\n'));
    assert.deepEqual([await readFile(join(demoDir, 'api-url'), 'utf8'), await readFile(settingsFile, 'utf8')], before);
  });

  test('ends at Ctrl-C, all of it, and leaves the user\'s own launcher folders alone', async () => {
    // What the terminal does at Ctrl-C: SIGINT to every process of the foreground job.
    process.kill(-demo.child.pid!, 'SIGINT');
    assert.equal(await demo.exited, 0, demo.lines.join('\n'));
    // Nothing of the demo stays behind: the service, its notification server, the launcher.
    await waitUntil('the demo\'s processes to end', () => {
      try {
        process.kill(-demo.child.pid!, 0);
        return false;
      } catch {
        return true;
      }
    }, 15000);
    for (const folder of [session.env.XDG_CONFIG_HOME!, session.env.XDG_DATA_HOME!]) assert.deepEqual(await readdir(folder), [], folder);
    assert.deepEqual((await readdir(demoDir)).sort(), ['api-url', 'cache', 'config', 'data', 'demo.lock', 'workspaces']);
    // The engine's harmless start-up lines are not printed (tools/run-launcher), and nothing failed.
    for (const line of demo.lines) {
      assert.doesNotMatch(line, /^(Sandboxing disabled by user\.|QXcbIntegration: |No suitable graphics backend found|QStandardPaths: |js: AI )|Notification failed/, demo.lines.join('\n'));
    }
  });
});
