// The page benchmark's figures with their goals, and the table it prints: each figure of the big
// world beside its goal and the small world's figure. A memory goal is the growth over the
// small world's page (for the chat, over the same page with an empty channel open).
import type { WorldSize } from '../../tests/webapi/big_worlds.ts';
import type { Figures } from './views.ts';

export type View = 'chat' | 'catalog' | 'social' | 'pitch' | 'feedback';

export interface FigureSpec {
  view: View;
  key: string;
  label: string;
  unit: 'ms' | 'MiB' | 'KiB' | '';
  // At most this much in the big world; for memory, at most this much more than `above`.
  goal?: number;
  above?: { key: string };
  // Taken in the largest world only.
  largestOnly?: true;
  // At most `times` the small world's figure and `plus` more.
  relative?: { times: number; plus: number };
}

export const FIGURES: readonly FigureSpec[] = [
  { view: 'chat', key: 'shownMs', label: 'shown, at its end, after its reply arrives', unit: 'ms', goal: 300 },
  { view: 'chat', key: 'keyP50', label: 'keystroke in the composer, input to paint, p50', unit: 'ms' },
  { view: 'chat', key: 'keyP95', label: 'keystroke in the composer, input to paint, p95', unit: 'ms', goal: 16 },
  { view: 'chat', key: 'pollMergeMs', label: 'poll bringing 3 new messages, main thread', unit: 'ms', goal: 12 },
  { view: 'chat', key: 'emptyPollMs', label: 'poll bringing nothing new, main thread', unit: 'ms' },
  { view: 'chat', key: 'longTasks', label: 'long tasks', unit: '' },
  { view: 'chat', key: 'longestTaskMs', label: 'longest task', unit: 'ms', goal: 100 },
  { view: 'chat', key: 'domNodes', label: 'DOM nodes', unit: '' },
  { view: 'chat', key: 'jsHeapMiB', label: 'JavaScript heap in use', unit: 'MiB' },
  { view: 'chat', key: 'rendererMiB', label: 'renderer memory (private), above an empty channel', unit: 'MiB', goal: 60, above: { key: 'emptyChannelMiB' } },
  { view: 'chat', key: 'perMessageKiB', label: 'JavaScript heap per message, above the small world', unit: 'KiB', goal: 0.4, largestOnly: true },
  { view: 'chat', key: 'heapFirstThousandKiB', label: 'heap growth, first 1,000 messages arriving', unit: 'KiB', largestOnly: true },
  { view: 'chat', key: 'heapPerThousandKiB', label: 'heap growth, each 1,000 arriving after', unit: 'KiB', goal: 400, largestOnly: true },
  { view: 'catalog', key: 'libraryMs', label: 'library shown after the catalogue arrives', unit: 'ms', goal: 300 },
  { view: 'catalog', key: 'restLongestTaskMs', label: 'longest task taking in the rest after the library shown', unit: 'ms', goal: 100 },
  { view: 'catalog', key: 'browseMs', label: 'Browse Catalog shown after the click', unit: 'ms', goal: 300 },
  { view: 'catalog', key: 'searchKeyP95', label: 'search change to its first paint, p95', unit: 'ms', goal: 50 },
  { view: 'catalog', key: 'searchShownP50', label: 'search change to its results painted, p50', unit: 'ms' },
  { view: 'catalog', key: 'searchShownP95', label: 'search change to its results painted, p95', unit: 'ms' },
  { view: 'catalog', key: 'sortShownMax', label: 'sort change to its (first) paint, slowest', unit: 'ms', goal: 50 },
  { view: 'catalog', key: 'longTasks', label: 'long tasks', unit: '' },
  { view: 'catalog', key: 'longestTaskMs', label: 'longest task', unit: 'ms' },
  { view: 'catalog', key: 'domNodes', label: 'DOM nodes', unit: '' },
  { view: 'catalog', key: 'jsHeapMiB', label: 'JavaScript heap in use', unit: 'MiB' },
  { view: 'catalog', key: 'rendererMiB', label: 'renderer memory (private), above the small catalogue', unit: 'MiB', goal: 80, above: { key: 'rendererMiB' } },
  { view: 'catalog', key: 'perTitleKiB', label: 'JavaScript heap per title, above the small world', unit: 'KiB', goal: 1.7, largestOnly: true },
  { view: 'social', key: 'friendsMs', label: 'friends shown after their replies arrive', unit: 'ms', goal: 300 },
  { view: 'social', key: 'allFriendsMs', label: 'all friends shown after the click', unit: 'ms', goal: 300 },
  { view: 'social', key: 'reloadMergeMs', label: 'reload with one friend changed, main thread', unit: 'ms', goal: 16 },
  { view: 'social', key: 'emptyReloadMs', label: 'reload bringing nothing new, main thread', unit: 'ms', goal: 16 },
  { view: 'social', key: 'conversationMs', label: 'conversation shown, at its end, after its reply', unit: 'ms', goal: 300 },
  { view: 'social', key: 'keyP95', label: 'keystroke in the composer, input to paint, p95', unit: 'ms' },
  { view: 'social', key: 'pollMergeMs', label: 'poll bringing a new message, main thread', unit: 'ms' },
  { view: 'social', key: 'longTasks', label: 'long tasks', unit: '' },
  { view: 'social', key: 'longestTaskMs', label: 'longest task', unit: 'ms' },
  { view: 'social', key: 'domNodes', label: 'DOM nodes', unit: '' },
  { view: 'social', key: 'jsHeapMiB', label: 'JavaScript heap in use', unit: 'MiB' },
  { view: 'social', key: 'rendererMiB', label: 'renderer memory (private)', unit: 'MiB' },
  { view: 'pitch', key: 'shownMs', label: 'voting screen shown after Start Voting', unit: 'ms', relative: { times: 3, plus: 300 } },
  { view: 'pitch', key: 'keyP50', label: 'keystroke in the feedback box, input to paint, p50', unit: 'ms' },
  { view: 'pitch', key: 'keyP95', label: 'keystroke in the feedback box, input to paint, p95', unit: 'ms', goal: 16 },
  { view: 'pitch', key: 'longTasks', label: 'long tasks', unit: '' },
  { view: 'pitch', key: 'longestTaskMs', label: 'longest task', unit: 'ms', goal: 200 },
  { view: 'pitch', key: 'domNodes', label: 'DOM nodes', unit: '' },
  { view: 'pitch', key: 'jsHeapMiB', label: 'JavaScript heap in use', unit: 'MiB' },
  { view: 'pitch', key: 'rendererMiB', label: 'renderer memory (private)', unit: 'MiB' },
  { view: 'feedback', key: 'shownMs', label: 'feedback tab shown after the click', unit: 'ms', relative: { times: 3, plus: 300 } },
  { view: 'feedback', key: 'clickMs', label: 'a report clicked to its detail painted', unit: 'ms', goal: 100 },
  { view: 'feedback', key: 'filterMs', label: 'a status filter to its rows painted', unit: 'ms', goal: 100 },
  { view: 'feedback', key: 'longTasks', label: 'long tasks', unit: '' },
  { view: 'feedback', key: 'longestTaskMs', label: 'longest task', unit: 'ms' },
  { view: 'feedback', key: 'domNodes', label: 'DOM nodes', unit: '' },
  { view: 'feedback', key: 'jsHeapMiB', label: 'JavaScript heap in use', unit: 'MiB' },
  { view: 'feedback', key: 'rendererMiB', label: 'renderer memory (private)', unit: 'MiB' },
];

const count = (value: number) => value.toLocaleString('en');
export const WORLD_NAMES: Record<View, (size: WorldSize) => string> = {
  chat: (size) => `a channel of ${count(size.messages)} messages`,
  catalog: (size) => `a catalogue of ${count(size.titles)} titles`,
  social: (size) => `${count(size.friends)} friends, a conversation of ${count(size.conversationMessages)} messages`,
  pitch: (size) => `a pitch of ${count(size.screenshots)} screenshots`,
  feedback: (size) => `${count(size.feedback)} playtester reports`,
};

// The figures whose growth with the list's length is shown, and the length of each world.
export const GROWTH: Partial<Record<View, { keys: string[]; rows: (size: WorldSize) => number; what: string }>> = {
  chat: { keys: ['shownMs', 'longestTaskMs', 'pollMergeMs', 'keyP95', 'jsHeapMiB'], rows: (size) => size.messages, what: 'messages' },
  catalog: { keys: ['libraryMs', 'browseMs', 'sortShownMax', 'searchKeyP95', 'longestTaskMs', 'jsHeapMiB'], rows: (size) => size.titles, what: 'titles' },
};

// One line per figure, one column per world (smallest first).
export function growthTable(view: View, sizes: readonly WorldSize[], figures: readonly Figures[]): string {
  const growth = GROWTH[view];
  if (!growth) return '';
  const heading = [`figure, by ${growth.what}`.padEnd(50), ...sizes.map((size) => count(growth.rows(size)).padStart(12))].join('  ');
  const lines = growth.keys.map((key) => {
    const spec = FIGURES.find((candidate) => candidate.view === view && candidate.key === key);
    return [(spec?.label ?? key).padEnd(50), ...figures.map((each) => shown(each[key] ?? NaN, spec?.unit ?? '').padStart(12))].join('  ');
  });
  return [`== ${view}: growth with the list's length`, heading, ...lines].join('\n');
}

export interface Row {
  spec: FigureSpec;
  big: number;
  small: number;
  // The figure the goal is about (for memory: the growth), and whether it is within it.
  judged: number;
  met: boolean | null;
}

export function rowsOf(view: View, big: Figures, small: Figures): Row[] {
  return FIGURES.filter((spec) => spec.view === view && (spec.key in big || spec.key in small)).map((spec) => {
    const bigValue = big[spec.key] ?? NaN;
    const smallValue = small[spec.key] ?? NaN;
    const judged = spec.above ? bigValue - (small[spec.above.key] ?? NaN) : bigValue;
    const goal = spec.relative ? smallValue * spec.relative.times + spec.relative.plus : spec.goal;
    return { spec, big: bigValue, small: smallValue, judged, met: goal === undefined ? null : judged <= goal };
  });
}

const shown = (value: number, unit: string) => (Number.isNaN(value) ? 'n/a' : `${unit === '' ? Math.round(value).toLocaleString('en') : value.toFixed(unit === 'KiB' && Math.abs(value) < 10 ? 2 : 1)}${unit ? ` ${unit}` : ''}`);

export function table(view: View, size: WorldSize, rows: Row[]): string {
  const lines = rows.map((row) => {
    const { spec } = row;
    const goal = spec.relative ? `≤ ${spec.relative.times}×+${spec.relative.plus}` : spec.goal === undefined ? '' : `${spec.above ? '+' : ''}≤ ${spec.goal} ${spec.unit}`;
    const big = spec.above ? `${shown(row.big, spec.unit)} (+${shown(row.judged, spec.unit)})` : shown(row.big, spec.unit);
    const verdict = row.met === null ? '' : row.met ? 'within' : 'OVER';
    return [spec.label.padEnd(50), big.padStart(22), goal.padStart(12), verdict.padStart(7), shown(row.small, spec.unit).padStart(12)].join('  ');
  });
  const heading = ['figure'.padEnd(50), 'largest world'.padStart(22), 'goal'.padStart(12), ''.padStart(7), 'small world'.padStart(12)].join('  ');
  return [`== ${view}: ${WORLD_NAMES[view](size)}`, heading, ...lines].join('\n');
}

// A figure that could not be taken (NaN) fails the run: the benchmark has stopped measuring.
export function missing(view: View, rows: Row[]): string[] {
  return rows.filter((row) => Number.isNaN(row.big) || (Number.isNaN(row.small) && !row.spec.largestOnly)).map((row) => `${view}: ${row.spec.label}`);
}
