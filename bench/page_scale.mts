// Long lists at scale: the page's chat, catalogue and friends views in Debian's Chromium against
// the stand-in web API, each in a small world and in a big one (tests/webapi/big_worlds.ts), a
// fresh browser for every run. For each view it prints the time to show, each keystroke's time
// from input to paint (p50 and p95), the main-thread time of a poll's or reload's merge, long
// tasks, DOM nodes and memory, the big world's figure beside its goal and the small world's.
// Each world runs ROUNDS times (3; SHORT=1 once) and each figure is the median of its rounds; a
// round times three merges that bring something and takes their median. The goals are reported,
// not enforced (the machine is shared); a figure that cannot be taken fails the run. SHORT=1
// types fewer keys, changes the sort once and times one merge of each kind (`make test` runs it
// so); VIEWS=chat,catalog,social picks the views.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { serveFolder } from '../tests/e2e/support/static_server.ts';
import { WORLD_SIZES } from '../tests/webapi/big_worlds.ts';
import { missing, rowsOf, table, type View } from './page_scale/report.ts';
import { percentile } from './page_scale/probe.ts';
import { catalogRun, chatRun, socialRun, type Figures, type RunSettings } from './page_scale/views.ts';

const SHORT = process.env.SHORT === '1';
const settings: RunSettings = SHORT ? { keystrokes: 5, sortChanges: 1, emptyReload: false, mergesTimed: 1 } : { keystrokes: 40, sortChanges: 5, emptyReload: true, mergesTimed: 3 };
const DIST = join(process.cwd(), 'web/dist');
const ROUNDS = Number(process.env.ROUNDS ?? (SHORT ? 1 : 3));
const RUNS: Record<View, typeof chatRun> = { chat: chatRun, catalog: catalogRun, social: socialRun };

// Every figure's median over the rounds.
async function median(run: () => Promise<Figures>): Promise<Figures> {
  const rounds: Figures[] = [];
  for (let round = 0; round < ROUNDS; round++) rounds.push(await run());
  const keys = new Set(rounds.flatMap((figures) => Object.keys(figures)));
  return Object.fromEntries(
    [...keys].map((key) => {
      const values = rounds.map((figures) => figures[key] ?? NaN);
      // A figure missing from any round is missing.
      return [key, values.some(Number.isNaN) ? NaN : percentile(values, 0.5)];
    }),
  );
}

if (!existsSync(join(DIST, 'index.html'))) throw new Error(`no built page in ${DIST}: build first`);
const site = await serveFolder(DIST);
const problems: string[] = [];
let over = 0;
try {
  const views = (process.env.VIEWS ?? Object.keys(RUNS).join(',')).split(',') as View[];
  for (const view of views) {
    if (!(view in RUNS)) throw new Error(`no view ${view}`);
    let small: Figures;
    let big: Figures;
    try {
      small = await median(() => RUNS[view](site, WORLD_SIZES.small, settings));
      big = await median(() => RUNS[view](site, WORLD_SIZES.big, settings));
    } catch (error) {
      // The message alone: a stack through the compiled benchmark is pages long.
      problems.push(`${view}: ${error instanceof Error ? error.message.split('\n')[0] : String(error)}`);
      continue;
    }
    const rows = rowsOf(view, big, small);
    console.log(table(view, rows));
    console.log('');
    problems.push(...missing(view, rows));
    over += rows.filter((row) => row.met === false).length;
  }
} finally {
  await site.close();
}
console.log(over === 0 ? 'every figure within its goal' : `${over} figure(s) over their goal`);
if (problems.length > 0) {
  console.error(`figures not taken: ${problems.join('; ')}`);
  process.exit(1);
}
