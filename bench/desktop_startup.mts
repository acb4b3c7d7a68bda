// Start-up and memory of the launcher against a bare Qt WebEngine window with the same engine
// settings (build/bench-support/bare-window), alternating in one run so that both see the same
// machine. Each run is a first start under Xvfb with fresh folders, signed out:
//   first command: from spawning the process to the page's first call on the bridge, seen
//                  through the DevTools protocol (Network.requestWillBeSent) by a session that
//                  attaches as the page target appears;
//   first paint:   the page's first contentful paint;
//   settled:       the last layout before QUIET_MS without one (DevTools LayoutCount, every 20 ms);
//   idle memory:   the summed PSS of the process tree IDLE_MS after the spawn, by process kind,
//                  and its resident anonymous memory, which other programs do not move;
//   hidden:        the launcher's memory HIDDEN_MS after its window went to the tray;
//   bridge calls:  the launcher page's calls on the bridge in its first three seconds.
// The ratios are compared with the goals; the goals are not a pass mark (the machine is shared),
// but a run that could not take every figure fails.
import { closeSync, openSync, readFileSync, readSync, readdirSync } from 'node:fs';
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
  idle: Memory;
  hidden: Memory | null;
  bridge: string;
  pageFigures: string;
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

type ByKind = Record<Kind, number>;
const byKind = (): ByKind => ({ main: 0, renderer: 0, zygote: 0, other: 0 });

// PSS shares the pages of libraries among every process that maps them, so it moves with
// what else runs on the machine. Two figures that do not: resident anonymous memory, what the
// processes made themselves; and PSS as if the tree ran alone, each resident page shared only
// among the tree's own processes (read from /proc/<pid>/pagemap, which needs root).
interface Memory {
  pss: ByKind;
  anon: ByKind;
  alone: ByKind;
  processes: number;
}

// The physical frames a process has resident, or null when they cannot be read.
function residentFrames(pid: number): bigint[] | null {
  const frames: bigint[] = [];
  let fd = -1;
  try {
    fd = openSync(`/proc/${pid}/pagemap`, 'r');
    for (const line of readFileSync(`/proc/${pid}/maps`, 'utf8').split('\n')) {
      const range = /^([0-9a-f]+)-([0-9a-f]+) (\S+)/.exec(line);
      if (!range || range[3].startsWith('---') || line.endsWith('[vsyscall]')) continue;
      const first = Number(BigInt(`0x${range[1]}`) / 4096n);
      const pages = Number(BigInt(`0x${range[2]}`) / 4096n) - first;
      const entries = Buffer.alloc(pages * 8);
      readSync(fd, entries, 0, entries.length, first * 8);
      for (let i = 0; i < pages; i++) {
        const entry = entries.readBigUInt64LE(i * 8);
        const frame = entry & ((1n << 55n) - 1n);
        if (entry >> 63n && frame !== 0n) frames.push(frame);
      }
    }
    return frames;
  } catch {
    return null;
  } finally {
    if (fd >= 0) closeSync(fd);
  }
}

function memoryOf(root: number): Memory {
  const memory: Memory = { pss: byKind(), anon: byKind(), alone: byKind(), processes: 0 };
  const tree = processTree(root);
  const frames = new Map(tree.map((pid) => [pid, residentFrames(pid)]));
  const sharers = new Map<bigint, number>();
  for (const list of frames.values()) for (const frame of new Set(list ?? [])) sharers.set(frame, (sharers.get(frame) ?? 0) + 1);
  for (const pid of tree) {
    const list = frames.get(pid);
    memory.alone[kindOf(pid, root)] += list ? list.reduce((sum, frame) => sum + 4 / (sharers.get(frame) ?? 1), 0) / 1024 : NaN;
  }
  for (const pid of tree) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0) / 1024;
      const kind = kindOf(pid, root);
      memory.pss[kind] += field('Pss');
      memory.anon[kind] += field('Anonymous');
    } catch {
      // gone meanwhile
    }
  }
  memory.processes = tree.length;
  return memory;
}

const total = (values: ByKind) => KINDS.reduce((sum, kind) => sum + values[kind], 0);
const parts = (values: ByKind) => KINDS.filter((kind) => values[kind] > 0).map((kind) => `${kind} ${values[kind].toFixed(1)}`).join(', ');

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

// A DevTools session on the page, attached as soon as the page target is there; a page created
// after it waits until the network events are switched on.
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
  const bridgeCalls: BridgeCall[] = [];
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
    if (message.method !== 'Network.requestWillBeSent') return;
    const { request, wallTime } = message.params;
    const operation = /__tovren_ipc__\/(\w+)/.exec(request.url)?.[1];
    if (!operation) return;
    bridgeCalls.push({ at: wallTime * 1000, name: operation === 'invoke' ? commandName(request.headers) : operation });
    if (operation === 'invoke' && Number.isNaN(firstCommandAt)) {
      firstCommandAt = wallTime * 1000;
      commandSeen();
    }
  });
  await send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  return {
    attached: pageAttached,
    call: (method: string, params: Record<string, unknown> = {}) => send(method, params, pageSession),
    firstCommand,
    firstCommandAt: () => firstCommandAt,
    bridgeCalls,
    close: () => ws.close(),
  };
}

interface BridgeCall {
  at: number;
  name: string;
}

// The command an invoke carries in its payload header.
function commandName(headers: Record<string, string>): string {
  const payload = Object.entries(headers).find(([key]) => key.toLowerCase() === 'x-tovren-payload')?.[1];
  try {
    return String(JSON.parse(decodeURIComponent(payload ?? '')).name);
  } catch {
    return 'invoke';
  }
}

// "listen ×8, get_secret ×4, …" for the calls of the page's first three seconds.
function bridgeSummary(calls: BridgeCall[], origin: number): string {
  const counts = new Map<string, number>();
  for (const call of calls) if (call.at - origin < 3000) counts.set(call.name, (counts.get(call.name) ?? 0) + 1);
  const total = [...counts.values()].reduce((sum, n) => sum + n, 0);
  return `${total} (${[...counts].sort((a, b) => b[1] - a[1]).map(([name, n]) => `${name} ×${n}`).join(', ')})`;
}

async function metrics(session: Awaited<ReturnType<typeof devtools>>): Promise<Record<string, number>> {
  const { metrics: list } = (await session.call('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

// When the layout count last changed before a quiet spell (seen every 20 ms), and the page's
// figures then.
async function settledAt(session: Awaited<ReturnType<typeof devtools>>, deadline: number): Promise<{ at: number; page: Record<string, number> }> {
  let count = -1;
  let changedAt = NaN;
  while (now() < deadline) {
    const m = await metrics(session);
    // A page seen first after its first layout may have settled already: when is not known.
    if (count === -1 && m.LayoutCount > 0) return { at: NaN, page: m };
    if (m.LayoutCount !== count) {
      count = m.LayoutCount;
      changedAt = now();
    } else if (count > 0 && now() - changedAt >= QUIET_MS) {
      return { at: changedAt, page: m };
    }
    await sleep(20);
  }
  return { at: NaN, page: {} };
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
    const settling = settledAt(page, now() + 45000);
    await Promise.race([page.firstCommand, sleep(20000)]);
    const { result } = (await page.call('Runtime.evaluate', {
      expression: `(() => { const p = performance.getEntriesByName('first-contentful-paint')[0]; return { origin: performance.timeOrigin, paint: p ? p.startTime : NaN }; })()`,
      returnByValue: true,
    })) as { result: { value: { origin: number; paint: number } } };
    const { origin, paint } = result.value;
    const { at: settled, page: figures } = await settling;
    const commandAt = page.firstCommandAt();
    await sleep(Math.max(0, origin + 3000 - now()));
    const bridge = bridgeSummary(page.bridgeCalls, origin);
    // The launcher's page reads its four secrets before anything else: a run that saw fewer
    // attached too late to see its first command.
    const sawFirst = subject === 'bare' || page.bridgeCalls.filter((call) => call.name === 'get_secret').length >= 4;
    page.close();
    await sleep(Math.max(0, spawnedAt + IDLE_MS - now()));
    const idle = memoryOf(child.pid!);
    let hidden: Memory | null = null;
    if (subject === 'launcher') {
      await closeWindow(session);
      while (await windowShown(session)) await sleep(50);
      await sleep(HIDDEN_MS);
      hidden = memoryOf(child.pid!);
    }
    const pageFigures = `JS heap ${mib((figures.JSHeapUsedSize ?? NaN) / 1048576)} used, ${figures.Nodes} DOM nodes, ${figures.LayoutObjects} layout objects`;
    return { firstCommandMs: sawFirst ? commandAt - spawnedAt : NaN, firstPaintMs: origin + paint - spawnedAt, settledMs: settled - spawnedAt, idle, hidden, bridge, pageFigures };
  } finally {
    child.kill('SIGTERM');
    await exited;
    await session.close();
  }
}

const complete = (run: Run) => ![run.firstCommandMs, run.firstPaintMs, run.settledMs].some(Number.isNaN);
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
    let run = await oneRun(subject);
    // The page may run ahead of the benchmark's DevTools session on a busy machine, and its first
    // command then passes unseen: such a run is taken again.
    for (let attempt = 1; attempt < 3 && !complete(run); attempt++) {
      console.log(`round ${round + 1} ${subject}: a figure was not seen, once more`);
      run = await oneRun(subject);
    }
    runs[subject].push(run);
    console.log(
      `round ${round + 1} ${subject}: first command ${ms(run.firstCommandMs)}, first paint ${ms(run.firstPaintMs)}, settled ${ms(run.settledMs)}; ` +
        `idle in ${run.idle.processes} processes: PSS ${mib(total(run.idle.pss))} (${parts(run.idle.pss)}), anonymous ${mib(total(run.idle.anon))} (${parts(run.idle.anon)}), ` +
        `PSS alone ${mib(total(run.idle.alone))} (${parts(run.idle.alone)})`,
    );
    console.log(`  settled page: ${run.pageFigures}`);
    if (run.hidden) {
      console.log(
        `  hidden to the tray: PSS ${mib(total(run.hidden.pss))} (${parts(run.hidden.pss)}), anonymous ${mib(total(run.hidden.anon))} (${parts(run.hidden.anon)}), ` +
          `PSS alone ${mib(total(run.hidden.alone))} (${parts(run.hidden.alone)})`,
      );
      console.log(`  bridge calls in the page's first 3 s: ${run.bridge}`);
    }
  }
}

const of = (subject: Subject, pick: (run: Run) => number) => median(runs[subject].map(pick));
const rows: [string, (run: Run) => number, string][] = [
  ['idle PSS', (run) => total(run.idle.pss), 'ratio ≤ 1.15'],
  ...KINDS.map((kind): [string, (run: Run) => number, string] => [`  ${kind}`, (run) => run.idle.pss[kind], '']),
  ['idle anonymous', (run) => total(run.idle.anon), ''],
  ...KINDS.map((kind): [string, (run: Run) => number, string] => [`  ${kind}`, (run) => run.idle.anon[kind], '']),
  ['idle PSS alone', (run) => total(run.idle.alone), ''],
  ...KINDS.map((kind): [string, (run: Run) => number, string] => [`  ${kind}`, (run) => run.idle.alone[kind], '']),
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
const given = (pick: (memory: Memory) => ByKind) => of('launcher', (run) => (run.hidden ? total(pick(run.idle)) - total(pick(run.hidden)) : NaN));
console.log(
  `hidden to the tray, the launcher gives back: PSS ${mib(given((m) => m.pss))}, anonymous ${mib(given((m) => m.anon))}, PSS alone ${mib(given((m) => m.alone))}`,
);
console.log(`load average at end: ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);

const missing = (Object.keys(runs) as Subject[]).flatMap((subject) =>
  runs[subject].flatMap((run, i) =>
    Object.entries({ 'first command': run.firstCommandMs, 'first paint': run.firstPaintMs, settled: run.settledMs, ...(subject === 'launcher' ? { hidden: run.hidden ? 0 : NaN } : {}) })
      .filter(([, value]) => Number.isNaN(value))
      .map(([name]) => `${subject} round ${i + 1}: ${name}`),
  ),
);
if (missing.length > 0) {
  console.error(`figures not taken: ${missing.join('; ')}`);
  process.exit(1);
}
