// Start-up and memory of the launcher against a bare Qt WebEngine window with the same engine
// settings (build/bench-support/bare-window), alternating in one run so that both see the same
// machine. Each run is a first start under Xvfb with fresh folders, signed out:
//   first command: from spawning the process to the page's first call on the bridge, seen
//                  through the DevTools protocol (Network.requestWillBeSent; the page waits
//                  for the benchmark to attach, which costs both subjects the same);
//   first paint:   the page's first contentful paint;
//   settled:       the last layout before QUIET_MS without one (DevTools LayoutCount);
//   idle PSS:      the summed PSS of the process tree IDLE_MS after the spawn, by process kind;
//   hidden:        the launcher's PSS HIDDEN_MS after its window went to the tray.
// The ratios are compared with the goals; the goals are not a pass mark (the machine is shared),
// but a run that could not take every figure fails.
import { readFileSync, readdirSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import WebSocket from 'ws';
import { BUILD_DIR, startDesktopSession, type DesktopSession } from '../tests/e2e/support/desktop_session.ts';
import { closeWindow, freePort, LAUNCHER_PATH, windowShown } from '../tests/e2e/support/launcher.ts';

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const IDLE_MS = Number(process.env.IDLE_MS ?? 20000);
const QUIET_MS = Number(process.env.QUIET_MS ?? 2000);
const HIDDEN_MS = Number(process.env.HIDDEN_MS ?? 5000);
const BARE_PATH = join(BUILD_DIR, 'bench-support/bare-window');

type Subject = 'launcher' | 'bare';
type Kind = 'main' | 'renderer' | 'zygote' | 'other';
const KINDS: Kind[] = ['main', 'renderer', 'zygote', 'other'];

interface Run {
  firstCommandMs: number;
  firstPaintMs: number;
  settledMs: number;
  pss: Record<Kind, number>;
  processes: number;
  hiddenMiB: number;
}

const now = () => performance.timeOrigin + performance.now();
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function processTree(root: number): number[] {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  return tree;
}

function kindOf(pid: number, root: number): Kind {
  if (pid === root) return 'main';
  const type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' '))?.[1];
  return type === 'renderer' || type === 'zygote' ? type : 'other';
}

function pssByKind(root: number): { pss: Record<Kind, number>; processes: number } {
  const pss: Record<Kind, number> = { main: 0, renderer: 0, zygote: 0, other: 0 };
  const tree = processTree(root);
  for (const pid of tree) {
    try {
      const kib = Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
      pss[kindOf(pid, root)] += kib / 1024;
    } catch {
      // gone meanwhile
    }
  }
  return { pss, processes: tree.length };
}

const total = (pss: Record<Kind, number>) => KINDS.reduce((sum, kind) => sum + pss[kind], 0);

async function browserEndpoint(port: number, deadline: number): Promise<string> {
  while (now() < deadline) {
    try {
      return ((await (await fetch(`http://127.0.0.1:${port}/json/version`)).json()) as { webSocketDebuggerUrl: string }).webSocketDebuggerUrl;
    } catch {
      // not listening yet
    }
    await sleep(2);
  }
  throw new Error('no DevTools endpoint');
}

// A DevTools session on the page, attached as its target is created and holding the page until
// the network events are switched on, so that no command can pass unseen.
async function devtools(url: string) {
  const ws = new WebSocket(url);
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  let nextId = 1;
  const pending = new Map<number, (result: Record<string, unknown>) => void>();
  let pageSession = '';
  let attached: () => void = () => undefined;
  const pageAttached = new Promise<void>((resolve) => (attached = resolve));
  let firstCommandAt = NaN;
  let commandSeen: () => void = () => undefined;
  const firstCommand = new Promise<void>((resolve) => (commandSeen = resolve));
  const send = (method: string, params: Record<string, unknown>, sessionId?: string) =>
    new Promise<Record<string, unknown>>((resolve) => {
      const id = nextId++;
      pending.set(id, resolve);
      ws.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
    });
  ws.on('message', (data) => {
    const message = JSON.parse(data.toString());
    if (message.id !== undefined) pending.get(message.id)?.(message.result ?? {});
    if (message.method === 'Target.attachedToTarget' && message.params.targetInfo.type === 'page' && !pageSession) {
      pageSession = message.params.sessionId;
      void send('Network.enable', {}, pageSession);
      void send('Performance.enable', {}, pageSession);
      void send('Runtime.runIfWaitingForDebugger', {}, pageSession);
      attached();
    }
    if (message.method === 'Network.requestWillBeSent' && Number.isNaN(firstCommandAt) && message.params.request.url.includes('__tovren_ipc__/invoke')) {
      firstCommandAt = message.params.wallTime * 1000;
      commandSeen();
    }
  });
  await send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  return {
    attached: pageAttached,
    call: (method: string, params: Record<string, unknown> = {}) => send(method, params, pageSession),
    firstCommand,
    firstCommandAt: () => firstCommandAt,
    close: () => ws.close(),
  };
}

async function metrics(session: Awaited<ReturnType<typeof devtools>>): Promise<Record<string, number>> {
  const { metrics: list } = (await session.call('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

// The last layout before a quiet spell, in the page's wall-clock time.
async function settledAt(session: Awaited<ReturnType<typeof devtools>>, origin: number, deadline: number): Promise<number> {
  let count = -1;
  let changedAt = NaN;
  while (now() < deadline) {
    const m = await metrics(session);
    if (m.LayoutCount !== count) {
      count = m.LayoutCount;
      changedAt = origin + (m.Timestamp - m.NavigationStart) * 1000;
    } else if (count > 0 && now() - changedAt >= QUIET_MS) {
      return changedAt;
    }
    await sleep(20);
  }
  return NaN;
}

async function oneRun(subject: Subject): Promise<Run> {
  const session: DesktopSession = await startDesktopSession({ tray: true, notifications: true });
  const port = await freePort();
  const spawnedAt = now();
  const child = spawn(subject === 'launcher' ? LAUNCHER_PATH : BARE_PATH, [], {
    env: { ...session.env, TOVREN_DEVTOOLS_PORT: String(port) },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  try {
    const page = await devtools(await browserEndpoint(port, spawnedAt + 30000));
    await Promise.race([page.attached, sleep(20000)]);
    await Promise.race([page.firstCommand, sleep(20000)]);
    const { result } = (await page.call('Runtime.evaluate', {
      expression: `(() => { const p = performance.getEntriesByName('first-contentful-paint')[0]; return { origin: performance.timeOrigin, paint: p ? p.startTime : NaN }; })()`,
      returnByValue: true,
    })) as { result: { value: { origin: number; paint: number } } };
    const { origin, paint } = result.value;
    const settled = await settledAt(page, origin, now() + 30000);
    const commandAt = page.firstCommandAt();
    page.close();
    await sleep(Math.max(0, spawnedAt + IDLE_MS - now()));
    const idle = pssByKind(child.pid!);
    let hiddenMiB = NaN;
    if (subject === 'launcher') {
      await closeWindow(session);
      while (await windowShown(session)) await sleep(50);
      await sleep(HIDDEN_MS);
      hiddenMiB = total(pssByKind(child.pid!).pss);
    }
    return {
      firstCommandMs: commandAt - spawnedAt,
      firstPaintMs: origin + paint - spawnedAt,
      settledMs: settled - spawnedAt,
      ...idle,
      hiddenMiB,
    };
  } finally {
    child.kill('SIGTERM');
    await exited;
    await session.close();
  }
}

const ms = (value: number) => (Number.isNaN(value) ? 'not seen' : `${value.toFixed(0)} ms`);
const mib = (value: number) => `${value.toFixed(1)} MiB`;
const median = (values: number[]) => {
  const seen = values.filter((v) => !Number.isNaN(v)).sort((a, b) => a - b);
  return seen.length ? seen[Math.floor(seen.length / 2)] : NaN;
};

console.log(`load average at start: ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
const runs: Record<Subject, Run[]> = { launcher: [], bare: [] };
for (let round = 0; round < ROUNDS; round++) {
  // Alternating the order as well cancels a drift of the machine's load within a round.
  const order: Subject[] = round % 2 === 0 ? ['launcher', 'bare'] : ['bare', 'launcher'];
  for (const subject of order) {
    const run = await oneRun(subject);
    runs[subject].push(run);
    const parts = KINDS.filter((kind) => run.pss[kind] > 0).map((kind) => `${kind} ${run.pss[kind].toFixed(1)}`).join(', ');
    console.log(
      `round ${round + 1} ${subject.padEnd(8)}: first command ${ms(run.firstCommandMs)}, first paint ${ms(run.firstPaintMs)}, ` +
        `settled ${ms(run.settledMs)}, idle PSS ${mib(total(run.pss))} (${parts}) in ${run.processes} processes` +
        (subject === 'launcher' ? `, hidden to the tray ${mib(run.hiddenMiB)}` : ''),
    );
  }
}

const of = (subject: Subject, pick: (run: Run) => number) => median(runs[subject].map(pick));
const rows: [string, (run: Run) => number, string][] = [
  ['idle PSS', (run) => total(run.pss), 'ratio ≤ 1.15'],
  ...KINDS.map((kind): [string, (run: Run) => number, string] => [`  ${kind}`, (run) => run.pss[kind], '']),
];
console.log(`\nmedians of ${ROUNDS} rounds: launcher | bare window | launcher / bare | goal`);
for (const [name, pick, goal] of rows) {
  const [l, b] = [of('launcher', pick), of('bare', pick)];
  if (l === 0 && b === 0) continue;
  console.log(`${name.padEnd(16)} ${mib(l).padStart(10)} | ${mib(b).padStart(10)} | ${(l / b).toFixed(2)}x | ${goal}`);
}
const timing: [string, (run: Run) => number, string, boolean][] = [
  ['first command', (run) => run.firstCommandMs, 'difference ≤ +100 ms', false],
  ['first paint', (run) => run.firstPaintMs, '', true],
  ['page settled', (run) => run.settledMs, 'ratio ≤ 1.5', true],
];
for (const [name, pick, goal, ratio] of timing) {
  const [l, b] = [of('launcher', pick), of('bare', pick)];
  const compared = ratio ? `${(l / b).toFixed(2)}x` : `${l - b >= 0 ? '+' : ''}${(l - b).toFixed(0)} ms`;
  console.log(`${name.padEnd(16)} ${ms(l).padStart(10)} | ${ms(b).padStart(10)} | ${compared} | ${goal}`);
}
const hidden = of('launcher', (run) => run.hiddenMiB);
const idle = of('launcher', (run) => total(run.pss));
console.log(`hidden to the tray: ${mib(hidden)}, ${mib(idle - hidden)} less than at idle`);
console.log(`load average at end: ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);

const missing = (Object.keys(runs) as Subject[]).flatMap((subject) =>
  runs[subject].flatMap((run, i) =>
    Object.entries({ 'first command': run.firstCommandMs, 'first paint': run.firstPaintMs, settled: run.settledMs, ...(subject === 'launcher' ? { hidden: run.hiddenMiB } : {}) })
      .filter(([, value]) => Number.isNaN(value))
      .map(([name]) => `${subject} round ${i + 1}: ${name}`),
  ),
);
if (missing.length > 0) {
  console.error(`figures not taken: ${missing.join('; ')}`);
  process.exit(1);
}
