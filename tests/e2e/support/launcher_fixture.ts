// The common set-up of the real-launcher tests and its teardown: a private desktop session,
// optionally a keyring on its bus, the stand-in web API, the test's own preparations, the
// launcher pointed at the stand-in, and a sign-in. Teardown runs in the reverse order, every
// step even when one fails, and stops whatever was started even when the set-up failed halfway.
// When a test fails, the launcher's error output and the stand-in's last requests are printed.
import { after, afterEach, before, beforeEach } from 'node:test';
import type { ChildProcess } from 'node:child_process';
import type { Page } from 'playwright-core';
import { startDesktopSession, type DesktopSession, type SessionOptions } from './desktop_session.ts';
import { startKeyring } from './keyring.ts';
import { startLauncher, type LaunchOptions, type RunningLauncher } from './launcher.ts';
import { signInThroughDialog } from './sign_in.ts';
import { endProcess, Teardown } from './teardown.ts';
import { startWebApi, type WebApi } from '../../webapi/server.ts';

export interface Account {
  email: string;
  password: string;
  displayName: string;
}

// Accounts the stand-in web API holds from the start.
export const PLAYER: Account = { email: 'player@tovren.test', password: 'player-password', displayName: 'Pat Player' };
export const ADMIN: Account = { email: 'admin@tovren.test', password: 'admin-password', displayName: 'Studio Admin' };

// Long enough for an orderly quit on a loaded machine; a launcher still running then is killed.
const LAUNCHER_GRACE_MS = 30_000;
const LOG_LINES = 120;

export interface LauncherFixtureOptions extends SessionOptions {
  /** Serve the Secret Service from a throw-away keyring on the session's bus. Default false. */
  keyring?: boolean;
  /** Start the stand-in web API. Default true. */
  webApi?: boolean;
  /** Runs once the session and the stand-in are up, before the launcher starts: files on disk,
   * the stand-in's state, helpers of the test's own (stopped through `cleanUp`). */
  prepare?: (fixture: LauncherFixture) => unknown;
  /** How the launcher starts (a function when that depends on the session or the preparation),
   * or false when the test starts it itself through `fixture.startLauncher`. */
  launcher?: LaunchOptions | ((fixture: LauncherFixture) => LaunchOptions) | false;
  /** Point the page's web API client at the stand-in. Default true when there is one. */
  pointAtWebApi?: boolean;
  /** Sign in through the page's dialog once the launcher is up. */
  signIn?: Account;
}

export interface LauncherProcess {
  child: ChildProcess;
  stderr(): string;
}

export interface LauncherFixture {
  session: DesktopSession;
  /** The stand-in web API (unset with `webApi: false`). */
  api: WebApi;
  /** The launcher started last. */
  launcher: RunningLauncher;
  keyring?: ChildProcess;
  /** Starts a launcher in the session; teardown stops it if it still runs then. */
  startLauncher(options?: LaunchOptions): Promise<RunningLauncher>;
  /** A launcher the test started another way (`spawnLauncher`): stopped and logged like the others. */
  adoptLauncher(launcher: LauncherProcess): void;
  /** Adds a step to the teardown; it runs before the fixture's own steps that came earlier. */
  cleanUp(what: string, step: () => unknown, timeoutMs?: number): void;
  /** What to read when something failed: the launchers' error output, the stand-in's requests. */
  logs(): string;
}

/** The web API client reads its address from local storage at every call. */
export function pointPageAt(page: Page, baseUrl: string): Promise<void> {
  return page.evaluate((base) => localStorage.setItem('tovren_launcher_api_url', base), baseUrl);
}

/** Sets everything up in `fixture`; on failure tears down what had started and rejects with
 * the set-up's own error (a teardown failure is then only printed). Resolves with the teardown. */
export async function setUpLauncher(options: LauncherFixtureOptions = {}, fixture = {} as LauncherFixture): Promise<() => Promise<void>> {
  const teardown = new Teardown();
  const launchers: LauncherProcess[] = [];
  // One step for every launcher of the run, added when the first starts: it runs before the
  // steps of what the launchers use (the stand-in, the session).
  const adopt = (launcher: LauncherProcess) => {
    if (launchers.length === 0) teardown.add('stopping the launcher', () => stopLaunchers(launchers), LAUNCHER_GRACE_MS + 5_000);
    launchers.push(launcher);
  };
  Object.assign(fixture, {
    cleanUp: (what: string, step: () => unknown, timeoutMs?: number) => teardown.add(what, step, timeoutMs),
    logs: () => describeLogs(launchers, fixture.api),
    adoptLauncher: adopt,
    async startLauncher(launchOptions: LaunchOptions = {}) {
      const launcher = await startLauncher(fixture.session, launchOptions);
      adopt(launcher);
      fixture.launcher = launcher;
      return launcher;
    },
  });
  try {
    fixture.session = await startDesktopSession({ tray: options.tray, notifications: options.notifications });
    teardown.add('closing the desktop session', () => fixture.session.close());
    if (options.keyring) {
      const keyring = await startKeyring(fixture.session);
      fixture.keyring = keyring;
      teardown.add('stopping the keyring', () => endProcess(keyring));
    }
    if (options.webApi ?? true) {
      fixture.api = await startWebApi();
      teardown.add('stopping the stand-in web API', () => fixture.api.stop());
    }
    await options.prepare?.(fixture);
    if (options.launcher !== false) {
      const launchOptions = typeof options.launcher === 'function' ? options.launcher(fixture) : options.launcher;
      const { page } = await fixture.startLauncher(launchOptions);
      if (fixture.api && (options.pointAtWebApi ?? true)) await pointPageAt(page, fixture.api.baseUrl);
      if (options.signIn) await signInThroughDialog(page, options.signIn.email, options.signIn.password, options.signIn.displayName);
    }
  } catch (error) {
    process.stderr.write(fixture.logs());
    await teardown.run().catch((failure: Error) => process.stderr.write(`teardown after a failed set-up: ${failure.message}\n`));
    throw error;
  }
  return () => teardown.run();
}

/** The fixture for the tests of the calling `describe`: set up before them, torn down after
 * them. Its fields are set once the `before` hook has run, so tests read them, not the values at
 * the time of the call. */
export function useLauncherFixture(options: LauncherFixtureOptions = {}): LauncherFixture {
  const fixture = {} as LauncherFixture;
  let tearDown: (() => Promise<void>) | undefined;
  let started = 0;
  let passed = 0;
  before(async () => {
    tearDown = await setUpLauncher(options, fixture);
  });
  beforeEach(() => void started++);
  // A test that timed out or was cancelled never gets here, so it counts as failed too.
  afterEach((t) => {
    if (t.passed) passed++;
  });
  after(async () => {
    if (!tearDown) return;
    // No test started at all: a later `before` of the file's own failed.
    if (started === 0 || passed < started) process.stderr.write(fixture.logs());
    await tearDown();
  });
  return fixture;
}

async function stopLaunchers(launchers: LauncherProcess[]): Promise<void> {
  const failures: string[] = [];
  for (const launcher of [...launchers].reverse()) {
    await endProcess(launcher.child, LAUNCHER_GRACE_MS).catch((error: Error) => failures.push(error.message));
  }
  if (failures.length > 0) throw new Error(failures.join('\n'));
}

function describeLogs(launchers: LauncherProcess[], api: WebApi | undefined): string {
  const parts: string[] = [];
  launchers.forEach((launcher, index) => {
    const lines = launcher.stderr().trimEnd().split('\n');
    parts.push(`--- launcher ${index + 1} (pid ${launcher.child.pid}), last ${Math.min(lines.length, LOG_LINES)} lines of its error output`, ...lines.slice(-LOG_LINES));
  });
  if (api) {
    const entries = api.log.slice(-40).map((entry) => `${entry.method} ${entry.url} ${entry.status}`);
    parts.push(`--- the stand-in web API, last ${entries.length} of ${api.log.length} requests`, ...entries);
  }
  return parts.length > 0 ? parts.join('\n') + '\n' : '';
}
