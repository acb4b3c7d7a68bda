// The demo's notification service: the browser tests' fake notification server
// (build/tests/fake-desktop-bus, without its tray host) on the demo's private session bus, so
// that the launcher's notifications are taken, and shown as a line in the demo's terminal
// since nothing draws them. It runs as long as the demo service keeps its input open.
import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';

export interface Notification {
  summary: string;
  body: string;
}

export interface NotificationService {
  stop(): void;
}

// Resolves once the server owns its name on the bus of DBUS_SESSION_BUS_ADDRESS.
export function startNotificationService(program: string, onNotification: (notification: Notification) => void): Promise<NotificationService> {
  return new Promise((resolve, reject) => {
    let child: ChildProcess;
    try {
      child = spawn(program, ['--no-tray'], { stdio: ['pipe', 'pipe', 'inherit'] });
    } catch (error) {
      reject(error);
      return;
    }
    let ready = false;
    child.once('error', (error) => reject(error));
    child.once('exit', (code) => {
      if (!ready) reject(new Error(`the notification server ${program} ended with ${code} before it was ready`));
    });
    createInterface({ input: child.stdout! }).on('line', (text) => {
      let line: Record<string, unknown>;
      try {
        line = JSON.parse(text) as Record<string, unknown>;
      } catch {
        return;
      }
      if (line.ready === true && !ready) {
        ready = true;
        resolve({ stop: () => child.stdin?.end() });
      } else if (typeof line.notification === 'number') {
        onNotification({ summary: String(line.summary ?? ''), body: String(line.body ?? '') });
      } else if (typeof line.error === 'string' && !ready) {
        reject(new Error(`the notification server: ${line.error}`));
      }
    });
  });
}
