// What the page benchmark measures inside the page and over DevTools. The page gets a small
// probe before its own scripts run (`installProbe`):
//   painted when:  a check run in each frame that follows a change of the page's DOM; once it
//                  holds, the time after that frame was painted (a message posted in the frame's
//                  animation callback is handled after the frame);
//   keystrokes:    from each key's event time to the paint after the text it typed;
//   settled:       the paint after the last change of an element's DOM, for work that follows
//                  an input (a deferred list);
//   long tasks:    every long task of the page.
// Over DevTools: the main thread's busy time (Performance.getMetrics TaskDuration), the DOM
// counters and the renderer process's memory, read from /proc: its private pages, which other
// Chromium processes on the machine do not move (PSS does, by sharing the engine's pages).
import { readFileSync, readdirSync } from 'node:fs';
import type { CDPSession, Page } from 'playwright-core';

declare global {
  interface Window {
    __probe: {
      paintedWhen(check: () => boolean, timeoutMs: number, tick?: boolean): Promise<number>;
      watchPaint(check: () => boolean, timeoutMs: number): number;
      watchedPaint(id: number): Promise<number>;
      keys: number[];
      settledAfter: number;
      watch(selector: string): void;
      longTasks: { start: number; duration: number }[];
      lastEvent: Record<string, number>;
      resourceEnd(part: string, without?: string): number;
      holdAnimations(): void;
      releaseAnimations(): void;
    };
  }
}

// Runs in the page before the page's own scripts. Plain JavaScript in a string: what the test
// runner's compiler makes of a function (helpers it calls by name) does not exist in the page.
const PROBE = `(() => {
  const afterPaint = (done) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done(performance.now());
      channel.port2.postMessage(0);
    });
  const longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: 'longtask', buffered: true });

  const lastEvent = {};
  const keys = [];
  let keyAt = NaN;
  for (const type of ['click', 'change', 'keydown']) {
    window.addEventListener(type, (event) => {
      lastEvent[type] = event.timeStamp;
      if (type === 'keydown') keyAt = event.timeStamp;
    }, true);
  }
  // A key's time runs from its event to the paint after the text it typed.
  window.addEventListener('input', () => {
    const at = keyAt;
    if (Number.isNaN(at)) return;
    keyAt = NaN;
    afterPaint((painted) => keys.push(painted - at));
  }, true);

  const state = {
    keys,
    longTasks,
    lastEvent,
    settledAfter: NaN,
    // The paint after the last change under the element: a keystroke's whole effect is on
    // screen when the deferred work that followed it has been painted.
    watch(selector) {
      const element = document.querySelector(selector);
      if (!element) throw new Error('nothing to watch at ' + selector);
      new MutationObserver(() => afterPaint((at) => (state.settledAfter = at))).observe(element, { subtree: true, childList: true, characterData: true, attributes: true });
    },
    paintedWhen(holds, timeoutMs, tick = true) {
      return new Promise((resolve, reject) => {
        let done = false;
        let queued = false;
        const finish = (error, at) => {
          if (done) return;
          done = true;
          observer.disconnect();
          clearTimeout(timer);
          clearInterval(ticks);
          if (error) reject(error);
          else resolve(at);
        };
        const frame = () => {
          if (queued || done) return;
          queued = true;
          requestAnimationFrame(() => {
            queued = false;
            if (done || !holds()) return;
            const channel = new MessageChannel();
            channel.port1.onmessage = () => finish(null, performance.now());
            channel.port2.postMessage(0);
          });
        };
        const observer = new MutationObserver(frame);
        observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
        // Scrolling moves rows before any mutation of theirs. A watch for what a change of the
        // DOM brings needs no ticks (each would make a frame of the probe's own).
        const ticks = tick ? setInterval(frame, 50) : undefined;
        const timer = setTimeout(() => finish(new Error('not seen within ' + timeoutMs + ' ms: ' + holds)), timeoutMs);
        frame();
      });
    },
    // A paint watch started ahead of what it waits for, so that the work of starting it is not
    // counted with the work it times; it waits for a change of the DOM.
    watches: new Map(),
    watchPaint(holds, timeoutMs) {
      const id = state.watches.size + 1;
      const painted = state.paintedWhen(holds, timeoutMs, false);
      painted.catch(() => {});
      state.watches.set(id, painted);
      return id;
    },
    watchedPaint(id) {
      return state.watches.get(id);
    },
    // The animations running now, paused until they are released.
    held: [],
    holdAnimations() {
      state.held = document.getAnimations().filter((animation) => animation.playState === 'running');
      for (const animation of state.held) animation.pause();
    },
    releaseAnimations() {
      for (const animation of state.held.splice(0)) animation.play();
    },
    // When the last response whose address holds part (and not without) had fully arrived.
    resourceEnd(part, without) {
      const entries = performance.getEntriesByType('resource').filter((entry) => entry.name.includes(part) && (!without || !entry.name.includes(without)));
      return entries.length > 0 ? entries[entries.length - 1].responseEnd : NaN;
    },
  };
  window.__probe = state;
})();`;

export async function installProbe(page: Page): Promise<void> {
  await page.addInitScript({ content: PROBE });
}

// The time the page painted once `check` held in it. The check is sent as its source, with its
// argument, and compiled by DevTools (the page's content policy allows no eval of its own).
export function paintedWhen<A>(page: Page, check: (arg: A) => boolean, arg: A, timeoutMs = 20_000): Promise<number> {
  const source = `(() => { const __name = (value) => value; return window.__probe.paintedWhen(() => (${check.toString()})(${JSON.stringify(arg)}), ${timeoutMs}); })()`;
  return page.evaluate(source) as Promise<number>;
}

// Starts watching for the paint after `check` holds and hands back a wait for it. The wait is
// asked for over DevTools right away, so that the main thread's time of what is timed holds only
// the answer's sending, not the handling of a request of the benchmark's.
export async function watchPaint<A>(page: Page, check: (arg: A) => boolean, arg: A, timeoutMs = 20_000): Promise<() => Promise<number>> {
  const source = `(() => { const __name = (value) => value; return window.__probe.watchPaint(() => (${check.toString()})(${JSON.stringify(arg)}), ${timeoutMs}); })()`;
  const id = (await page.evaluate(source)) as number;
  const painted = page.evaluate((watch) => window.__probe.watchedPaint(watch), id);
  // The caller hears a failure when it awaits the wait; until then it is not an unhandled one.
  painted.catch(() => undefined);
  // The request reaches the page before the clock starts.
  await page.evaluate(() => 0);
  return () => painted;
}

export const pageNow = (page: Page) => page.evaluate(() => performance.now());
export const lastEvent = (page: Page, type: string) => page.evaluate((name) => window.__probe.lastEvent[name] ?? NaN, type);
export const resourceEnd = (page: Page, part: string, without?: string) => page.evaluate(([a, b]) => window.__probe.resourceEnd(a, b), [part, without] as const);

export async function takeKeys(page: Page): Promise<number[]> {
  return page.evaluate(() => window.__probe.keys.splice(0));
}

export async function longTasksSince(page: Page, since: number, until = Infinity): Promise<{ count: number; longest: number }> {
  const tasks = await page.evaluate(() => window.__probe.longTasks.slice());
  const seen = tasks.filter((task) => task.start >= since && task.start < until);
  return { count: seen.length, longest: seen.reduce((max, task) => Math.max(max, task.duration), 0) };
}

// The main thread's busy time so far, in milliseconds.
export async function busyMs(cdp: CDPSession): Promise<number> {
  const { metrics } = (await cdp.send('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
  return (metrics.find((metric) => metric.name === 'TaskDuration')?.value ?? NaN) * 1000;
}

export async function jsHeapMiB(cdp: CDPSession): Promise<number> {
  const { metrics } = (await cdp.send('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
  return (metrics.find((metric) => metric.name === 'JSHeapUsedSize')?.value ?? NaN) / 1048576;
}

export async function domNodes(cdp: CDPSession): Promise<number> {
  const counters = (await cdp.send('Memory.getDOMCounters')) as { nodes: number };
  return counters.nodes;
}

// The private memory of the page's renderer, in MiB: of the renderer processes of the browsers
// this process started, the largest (a browser here holds one page; a spare renderer holds next
// to nothing).
export function rendererPrivateMiB(): number {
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
  const tree = [process.pid];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  let largest = NaN;
  for (const pid of tree) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? NaN);
      const owned = (field('Private_Clean') + field('Private_Dirty')) / 1024;
      if (!(owned <= largest)) largest = owned;
    } catch {
      // gone meanwhile
    }
  }
  return largest;
}

export function percentile(values: number[], share: number): number {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
}
