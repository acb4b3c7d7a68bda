// The real-launcher tests' teardown: steps run newest first and all of them run whatever one
// does, a process deaf to SIGTERM is killed, and a set-up failing halfway or a teardown step that
// throws leaves no display, bus or stand-in behind. No launcher is started here.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { connect } from 'node:net';
import { promisify } from 'node:util';
import { setUpLauncher, type LauncherFixture } from './support/launcher_fixture.ts';
import { endProcess, Teardown } from './support/teardown.ts';

const run = promisify(execFile);

function displayAnswers(display: string): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(`/tmp/.X11-unix/X${display.slice(1)}`);
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

async function busAnswers(address: string): Promise<boolean> {
  const args = [`--bus=${address}`, '--dest=org.freedesktop.DBus', '--print-reply', '/org/freedesktop/DBus', 'org.freedesktop.DBus.GetId'];
  return run('dbus-send', args, { timeout: 5000 }).then(() => true, () => false);
}

const webApiAnswers = (origin: string) => fetch(origin).then(() => true, () => false);

// What a fixture had running, looked at from outside.
async function alive(fixture: LauncherFixture) {
  return {
    display: await displayAnswers(fixture.session.env.DISPLAY!),
    bus: await busAnswers(fixture.session.env.DBUS_SESSION_BUS_ADDRESS!),
    webApi: await webApiAnswers(fixture.api.origin),
    folder: existsSync(fixture.session.root),
  };
}
const ALL_UP = { display: true, bus: true, webApi: true, folder: true };
const ALL_GONE = { display: false, bus: false, webApi: false, folder: false };

describe('the ordered teardown', () => {
  test('runs every step newest first, past one that throws and one that hangs, and reports both', async () => {
    const ran: string[] = [];
    const teardown = new Teardown();
    teardown.add('first', () => void ran.push('first'));
    teardown.add('throwing', () => {
      ran.push('throwing');
      throw new Error('broke');
    });
    teardown.add('hanging', () => {
      ran.push('hanging');
      return new Promise(() => undefined);
    }, 200);
    teardown.add('last', async () => void ran.push('last'));
    const failure = await teardown.run().then(() => undefined, (error: Error) => error);
    assert.deepEqual(ran, ['last', 'hanging', 'throwing', 'first']);
    assert.ok(failure instanceof AggregateError);
    assert.deepEqual(failure.errors.map((error: Error) => error.message), ['hanging: did not finish within 200 ms', 'throwing: broke']);
    // The steps are spent: a second run has nothing to do.
    await teardown.run();
    assert.equal(ran.length, 4);
  });

  test('a single failure comes back as itself, named by its step', async () => {
    const teardown = new Teardown();
    teardown.add('stopping a thing', () => Promise.reject(new Error('it was stuck')));
    await assert.rejects(teardown.run(), (error: Error) => !(error instanceof AggregateError) && error.message === 'stopping a thing: it was stuck');
  });
});

describe('ending a process', () => {
  // Started once it has said so on its output, its signal handler (if any) in place.
  async function started(script: string) {
    const child = spawn(process.execPath, ['-e', `${script}; setInterval(() => {}, 1000); console.log('up')`], { stdio: ['ignore', 'pipe', 'ignore'] });
    await new Promise((resolve) => child.stdout.once('data', resolve));
    return child;
  }

  test('one that quits on SIGTERM ends without a complaint', async () => {
    const quitting = await started('');
    await endProcess(quitting, 5000);
    assert.equal(quitting.signalCode, 'SIGTERM');
  });

  test('one that ignores SIGTERM is killed once the grace is over, and that is reported', async () => {
    const deaf = await started(`process.on('SIGTERM', () => {})`);
    await assert.rejects(endProcess(deaf, 300), /did not end within 300 ms of SIGTERM and was killed/);
    assert.equal(deaf.signalCode, 'SIGKILL');
  });
});

describe('the fixture set-up and teardown', { timeout: 60_000 }, () => {
  test('a preparation that fails leaves nothing running and its own error stands', async () => {
    let seen: LauncherFixture | undefined;
    let during: Awaited<ReturnType<typeof alive>> | undefined;
    const failure = await setUpLauncher({
      tray: false,
      notifications: false,
      async prepare(fixture) {
        seen = fixture;
        during = await alive(fixture);
        fixture.cleanUp('a step of the test that fails as well', () => {
          throw new Error('second failure');
        });
        throw new Error('the preparation failed');
      },
    }).then(() => undefined, (error: Error) => error);
    assert.equal(failure?.message, 'the preparation failed');
    assert.deepEqual(during, ALL_UP);
    assert.deepEqual(await alive(seen!), ALL_GONE);
  });

  test('a teardown step that throws still lets the session and the stand-in go, and is reported', async () => {
    const fixture = {} as LauncherFixture;
    const tearDown = await setUpLauncher({ tray: false, notifications: false, launcher: false }, fixture);
    fixture.cleanUp('removing what the test made', () => {
      throw new Error('could not remove it');
    });
    assert.deepEqual(await alive(fixture), ALL_UP);
    await assert.rejects(tearDown(), /^Error: removing what the test made: could not remove it$/);
    assert.deepEqual(await alive(fixture), ALL_GONE);
  });
});
