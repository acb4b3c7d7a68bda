// Cold start and idle memory of the real launcher under Xvfb with a private session bus.
//   cold start: from spawning the process to the page's first command on the bridge, seen
//               through the DevTools protocol (Network.requestWillBeSent of the first invoke);
//   idle memory: the summed PSS of the launcher and every process below it, 10 s after load.
// Each run uses fresh XDG folders, so the web view's storage is empty (a first start).
import { readFileSync, readdirSync } from 'node:fs';
import WebSocket from 'ws';
import { startDesktopSession } from '../tests/e2e/support/desktop_session.ts';
import { freePort, spawnLauncher, PAGE_URL } from '../tests/e2e/support/launcher.ts';

const RUNS = Number(process.env.RUNS ?? 5);
const IDLE_MS = 10000;

function descendants(root: number): number[] {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  }
  return tree;
}

function pssKiB(pid: number): number {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

async function pageTarget(port: number, deadline: number): Promise<string> {
  while (Date.now() < deadline) {
    try {
      const targets = (await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()) as {
        type: string;
        webSocketDebuggerUrl: string;
      }[];
      const page = targets.find((t) => t.type === 'page');
      if (page) return page.webSocketDebuggerUrl;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  throw new Error('no page target');
}

async function oneRun(): Promise<{ firstCommandMs: number; pssMiB: number; processes: number }> {
  const session = await startDesktopSession({ tray: true, notifications: true });
  const port = await freePort();
  const spawnedAt = Date.now();
  const run = spawnLauncher(session, [], { TOVREN_DEVTOOLS_PORT: String(port) });
  try {
    const ws = new WebSocket(await pageTarget(port, Date.now() + 30000));
    await new Promise((resolve) => ws.once('open', resolve));
    const firstCommand = new Promise<number>((resolve) => {
      ws.on('message', (data) => {
        const message = JSON.parse(data.toString());
        if (message.method === 'Network.requestWillBeSent' && message.params.request.url.includes('__tovren_ipc__/invoke')) {
          resolve(message.params.wallTime * 1000);
        }
      });
    });
    ws.send(JSON.stringify({ id: 1, method: 'Network.enable' }));
    const at = await Promise.race([firstCommand, new Promise<number>((r) => setTimeout(() => r(NaN), 20000))]);
    if (process.env.DETAIL) {
      const origin = await new Promise<number>((resolve) => {
        ws.on('message', (data) => {
          const m = JSON.parse(data.toString());
          if (m.id === 2) resolve(m.result.result.value);
        });
        ws.send(JSON.stringify({ id: 2, method: 'Runtime.evaluate', params: { expression: 'performance.timeOrigin', returnByValue: true } }));
      });
      console.log(`  navigation started ${(origin - spawnedAt).toFixed(0)} ms after spawn`);
    }
    ws.close();
    await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
    const tree = descendants(run.child.pid!);
    const pss = tree.reduce((sum, pid) => sum + pssKiB(pid), 0);
    return { firstCommandMs: at - spawnedAt, pssMiB: pss / 1024, processes: tree.length };
  } finally {
    run.child.kill('SIGTERM');
    await run.exited;
    await session.close();
  }
}

const results = [];
for (let i = 0; i < RUNS; i++) {
  const result = await oneRun();
  results.push(result);
  console.log(
    `run ${i + 1}: first command ${Number.isNaN(result.firstCommandMs) ? 'not seen' : result.firstCommandMs.toFixed(0) + ' ms'}, ` +
      `idle PSS ${result.pssMiB.toFixed(1)} MiB in ${result.processes} processes (${PAGE_URL})`,
  );
}
const median = (values: number[]) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seen = results.map((r) => r.firstCommandMs).filter((v) => !Number.isNaN(v));
console.log(
  `median: first command ${seen.length ? median(seen).toFixed(0) + ' ms' : 'not seen'} (goal 1000 ms), ` +
    `idle PSS ${median(results.map((r) => r.pssMiB)).toFixed(1)} MiB (goal 250 MiB)`,
);
