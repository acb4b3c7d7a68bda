// A throw-away login keyring, unlocked, serving the Secret Service on a desktop session's
// private bus, so that the launcher keeps its secrets in a keyring as on a desktop.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { promisify } from 'node:util';
import type { DesktopSession } from './desktop_session.ts';
import { waitUntil } from './page_session.ts';

const run = promisify(execFile);

export async function startKeyring(session: DesktopSession): Promise<ChildProcess> {
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], { env: session.env, stdio: ['pipe', 'ignore', 'ignore'] });
  keyring.stdin!.end('test-keyring');
  const owned = async () => {
    const args = ['--session', '--dest=org.freedesktop.DBus', '--print-reply', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.secrets'];
    const { stdout } = await run('dbus-send', args, { env: session.env });
    return stdout.includes('boolean true');
  };
  await waitUntil('the keyring on the bus', owned, 10_000);
  return keyring;
}
