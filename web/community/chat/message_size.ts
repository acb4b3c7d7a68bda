// How tall a message row is likely to be before it is first drawn (a drawn row is measured): the
// closer the guess, the less the list moves when rows come into view. The guess for a record is
// kept, so a long channel is estimated once, not at every change of its list.
import { sharedPrefix } from '../../frame/lists/appended';
import { cutLongText } from '../../frame/ui/long_text';
import { splitChatContent } from './chat_content_rules';

const LINE_PX = 20;
const CODE_LINE_PX = 16;
// A code block's padding, border and margin around its lines.
const CODE_FRAME_PX = 38;
// Characters on one line of a message body in a pane of ordinary width.
const CHARS_PER_LINE = 90;
const AVATAR_PX = 40;
// A group's first row: its gap above, its padding and the author line.
const GROUP_GAP_PX = 12;
const GROUP_PADDING_PX = 8;
const AUTHOR_LINE_PX = 20;
const CONTINUATION_PADDING_PX = 4;
const NOTE_LINE_PX = 16;
// The line of "Show the whole text" under a body drawn in part.
const SHOW_WHOLE_PX = 28;

function textLines(text: string): number {
  let lines = 0;
  for (const line of text.split('\n')) lines += Math.max(1, Math.ceil(line.length / CHARS_PER_LINE));
  return lines;
}

const bodies = new WeakMap<object, number>();

// The body's height: its text lines, and each code block with its own lines and frame. A long
// body is drawn in part at first, and that part is what is estimated.
function bodyHeight(record: { content: string }): number {
  const known = bodies.get(record);
  if (known !== undefined) return known;
  const { shown: content, cut } = cutLongText(record.content);
  const height = drawnHeight(content) + (cut ? SHOW_WHOLE_PX : 0);
  bodies.set(record, height);
  return height;
}

function drawnHeight(content: string): number {
  // Most bodies hold no fence: their lines are their height, without splitting them up.
  if (!content.includes('```')) return textLines(content) * LINE_PX;
  let height = 0;
  let inline = '';
  for (const segment of splitChatContent(content)) {
    if (segment.kind !== 'block') {
      inline += segment.text;
      continue;
    }
    if (inline.trim() !== '') height += textLines(inline.trim()) * LINE_PX;
    inline = '';
    height += segment.text.split('\n').length * CODE_LINE_PX + CODE_FRAME_PX;
  }
  if (inline !== '' || height === 0) height += textLines(inline) * LINE_PX;
  return height;
}

// A row of the message list: a group's first message with the author beside an avatar, or a
// continuation with its body alone; a note under it while sending or after a failure.
export function estimateRowHeight(record: { content: string; isSending?: boolean; error?: string }, continuation: boolean): number {
  const note = record.isSending || record.error ? NOTE_LINE_PX : 0;
  const body = bodyHeight(record) + note;
  if (continuation) return CONTINUATION_PADDING_PX + body;
  return GROUP_GAP_PX + GROUP_PADDING_PX + Math.max(AVATAR_PX, AUTHOR_LINE_PX + body);
}

export interface RowEstimates<T> {
  list: readonly T[];
  // The rows' estimates in list order; fewer than the list's rows while it is still being
  // estimated (see `most`).
  heights: number[];
  // The first row whose estimate was worked out anew (the rows before it kept theirs).
  from: number;
}

export const noEstimates = <T>(): RowEstimates<T> => ({ list: [], heights: [], from: 0 });

// Every row's estimate, worked out again only from the first record that differs from the list
// they were last worked out for: a poll that appends to a long list estimates its new rows alone.
// A row's estimate depends on the record before it, so a changed record also changes the next.
// At most `most` rows are estimated in one call; a call with the estimates it gave goes on where
// it stopped.
export function rowEstimates<T extends { content: string; isSending?: boolean; error?: string }>(
  previous: RowEstimates<T>,
  list: readonly T[],
  continues: (before: T | undefined, record: T) => boolean,
  most = Number.POSITIVE_INFINITY,
): RowEstimates<T> {
  const same = Math.min(sharedPrefix(previous.list, list), previous.heights.length);
  if (same === list.length && list.length === previous.list.length) return previous;
  // A list that only grew adds its rows' estimates to the same array (the earlier ones are as
  // they were): a poll of a long channel copies none of them.
  const heights = same === previous.heights.length ? previous.heights : previous.heights.slice(0, same);
  const end = Math.min(list.length, same + most);
  for (let index = same; index < end; index++) heights.push(estimateRowHeight(list[index], continues(list[index - 1], list[index])));
  return { list, heights, from: previous.list === list ? previous.from : same };
}

// Has every row of the list its estimate? (An array that grew in place for a longer list that
// was being estimated may hold more.)
export const estimated = (estimates: RowEstimates<unknown>) => estimates.heights.length >= estimates.list.length;
