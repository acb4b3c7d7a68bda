// Long lists at scale: the page's chat, catalogue and friends views in Debian's Chromium against
// the stand-in web API, each in a small world and in a big one (tests/webapi/big_worlds.ts), a
// fresh browser for every run. For each view it prints the time to show, each keystroke's time
// from input to paint (p50 and p95), the main-thread time of a poll's or reload's merge, long
// tasks, DOM nodes and memory, the largest world's figure beside its goal and the small world's,
// and, for the chat and the catalogue, how the figures grow over worlds of 1,000 / 10,000 /
// 50,000 messages and 500 / 5,000 / 20,000 titles (with the heap's growth while 1,000 messages
// arrive in the largest channel). SHORT=1 takes the small and the 10,000 / 5,000 worlds only.
// Each world runs ROUNDS times (3; SHORT=1 once) and each figure is the median of its rounds; a
// round times three merges that bring something and takes their median. The goals are reported,
// not enforced (the machine is shared); a figure that cannot be taken fails the run. SHORT=1
// types fewer keys, changes the sort once and times one merge of each kind (`make test` runs it
// so). The studio's views, `pitch` and `feedback`, open a pitch of 10,000 screenshots beside one of
// 3 and 5,000 playtester reports beside 50, and judge the time to show against 3 times the small
// world's and 300 ms more. VIEWS=chat,catalog,social,pitch,feedback picks the views, SIZES=big,huge the grown worlds of the chat and
// the catalogue (names of WORLD_SIZES; the last is judged against the goals), and DIST another
// built page (to compare two builds in the same conditions).
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { serveFolder } from '../tests/e2e/support/static_server.ts';
import { WORLD_SIZES, type WorldSize } from '../tests/webapi/big_worlds.ts';
import { growthTable, missing, rowsOf, table, type View } from './page_scale/report.ts';
import { percentile } from './page_scale/probe.ts';
import { catalogRun, chatRun, socialRun, type Figures, type RunSettings } from './page_scale/views.ts';
import { feedbackRun, pitchRun } from './page_scale/studio_views.ts';

const SHORT = process.env.SHORT === '1';
const settings: RunSettings = SHORT ? { keystrokes: 5, sortChanges: 1, emptyReload: false, mergesTimed: 1, arrivalPolls: 0 } : { keystrokes: 40, sortChanges: 5, emptyReload: true, mergesTimed: 3, arrivalPolls: 0 };
const ARRIVAL_POLLS = 10;
// The worlds of each view, smallest first: the last is judged against the goals.
function sizesNamed(names: string): WorldSize[] {
  return names.split(',').map((name) => {
    if (!(name in WORLD_SIZES) || name === 'small') throw new Error(`no grown world ${name}: one of ${Object.keys(WORLD_SIZES).filter((key) => key !== 'small').join(', ')}`);
    return WORLD_SIZES[name as keyof typeof WORLD_SIZES];
  });
}
const grown = process.env.SIZES ? sizesNamed(process.env.SIZES) : SHORT ? [WORLD_SIZES.big] : [WORLD_SIZES.medium, WORLD_SIZES.big, WORLD_SIZES.huge];
const WORLDS: Record<View, WorldSize[]> = {
  chat: grown,
  catalog: grown,
  social: [WORLD_SIZES.big],
  // A pitch of 10,000 screenshots and 5,000 playtester reports, beside 3 and 50.
  pitch: [WORLD_SIZES.big],
  feedback: [WORLD_SIZES.big],
};
// DIST=folder runs another build of the page (to compare two builds in the same conditions).
const DIST = process.env.DIST ?? join(process.cwd(), 'web/dist');
const ROUNDS = Number(process.env.ROUNDS ?? (SHORT ? 1 : 3));
const RUNS: Record<View, typeof chatRun> = { chat: chatRun, catalog: catalogRun, social: socialRun, pitch: pitchRun, feedback: feedbackRun };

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
    const grownFigures: Figures[] = [];
    const sizes = WORLDS[view];
    try {
      small = await median(() => RUNS[view](site, WORLD_SIZES.small, settings));
      for (const [index, size] of sizes.entries()) {
        const last = index === sizes.length - 1;
        grownFigures.push(await median(() => RUNS[view](site, size, { ...settings, arrivalPolls: last && !SHORT ? ARRIVAL_POLLS : 0 })));
      }
    } catch (error) {
      // The message alone: a stack through the compiled benchmark is pages long.
      problems.push(`${view}: ${error instanceof Error ? error.message.split('\n')[0] : String(error)}`);
      continue;
    }
    const big = grownFigures[grownFigures.length - 1];
    const largest = sizes[sizes.length - 1];
    // A row's memory is the growth of the JavaScript heap over the small world's page.
    const perRow = (rows: number) => ((big.jsHeapMiB - small.jsHeapMiB) * 1024) / rows;
    if (view === 'catalog') big.perTitleKiB = perRow(largest.titles);
    if (view === 'chat') big.perMessageKiB = perRow(largest.messages);
    const rows = rowsOf(view, big, small);
    console.log(table(view, largest, rows));
    console.log('');
    if (sizes.length > 1) {
      console.log(growthTable(view, sizes, grownFigures));
      console.log('');
    }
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
