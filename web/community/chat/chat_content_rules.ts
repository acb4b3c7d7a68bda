// How a message body splits into plain text, inline code and fenced code blocks. Nothing else
// is markup: links, mentions and HTML stay the text they are.
import { cutLongText } from '../../frame/ui/long_text';

export type ChatSegment = { kind: 'text'; text: string } | { kind: 'inline'; text: string } | { kind: 'block'; text: string; index: number };

const FENCE = /```([\s\S]*?)```/g;
const INLINE = /`([^`]+)`/g;

function* inlineSegments(text: string): Generator<ChatSegment> {
  let at = 0;
  for (const match of text.matchAll(INLINE)) {
    if (match.index > at) yield { kind: 'text', text: text.slice(at, match.index) };
    yield { kind: 'inline', text: match[1] };
    at = match.index + match[0].length;
  }
  if (at < text.length) yield { kind: 'text', text: text.slice(at) };
}

// The segments one after the other, found only as far as they are asked for: drawing the start
// of a long body does not split the rest of it.
function* chatSegments(content: string): Generator<ChatSegment> {
  let at = 0;
  let index = 0;
  for (const match of content.matchAll(FENCE)) {
    yield* inlineSegments(content.slice(at, match.index));
    yield { kind: 'block', text: match[1].trim(), index: index++ };
    at = match.index + match[0].length;
  }
  yield* inlineSegments(content.slice(at));
}

export function splitChatContent(content: string): ChatSegment[] {
  return [...chatSegments(content)];
}

// A segment as drawn: a code block cut short still copies its whole code.
export type DrawnSegment = ChatSegment & { wholeCode?: string };

export interface DrawnBody {
  segments: DrawnSegment[];
  // Whether characters were left out, and how many were drawn.
  cut: boolean;
  drawnLength: number;
}

// The segments that show the body's first `limit` characters as it reads (the code markers are
// not drawn, so not counted), the one at the cut showing its start; all of them for null.
export function drawnBody(content: string, limit: number | null): DrawnBody {
  const segments: DrawnSegment[] = [];
  let drawnLength = 0;
  for (const segment of chatSegments(content)) {
    if (limit !== null && drawnLength + segment.text.length > limit) {
      const { shown } = cutLongText(segment.text, limit - drawnLength);
      if (shown !== '') segments.push(segment.kind === 'block' ? { ...segment, text: shown, wholeCode: segment.text } : { ...segment, text: shown });
      return { segments, cut: true, drawnLength: drawnLength + shown.length };
    }
    segments.push(segment);
    drawnLength += segment.text.length;
  }
  return { segments, cut: false, drawnLength };
}

// The body as it reads on the page, all of it: what a copy of it gives.
export function bodyText(content: string): string {
  let text = '';
  for (const segment of chatSegments(content)) text += segment.text;
  return text;
}

export function codeBlockKey(messageId: string, index: number): string {
  return `${messageId}_code_${index}`;
}

// Is the key that of one of this message's code blocks?
export function codeBlockOf(key: string | null, messageId: string): boolean {
  return key !== null && key.startsWith(`${messageId}_code_`) && /^\d+$/.test(key.slice(messageId.length + 6));
}

// A body's segments with where each starts in the body as it reads, for drawing parts of it.
export interface PlacedBody {
  segments: ChatSegment[];
  starts: number[];
}

export function placedBody(content: string): PlacedBody {
  const segments = splitChatContent(content);
  const starts: number[] = [];
  let at = 0;
  for (const segment of segments) {
    starts.push(at);
    at += segment.text.length;
  }
  return { segments, starts };
}

// The segments that show the characters from `from` to `to` of the body as it reads; a code
// block drawn in part still copies its whole code.
export function bodyBetween({ segments, starts }: PlacedBody, from: number, to: number): DrawnSegment[] {
  let low = 0;
  let high = segments.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (starts[middle] + segments[middle].text.length <= from) low = middle + 1;
    else high = middle;
  }
  const drawn: DrawnSegment[] = [];
  for (let i = low; i < segments.length && starts[i] < to; i++) {
    const segment = segments[i];
    const start = starts[i];
    const part = segment.text.slice(Math.max(0, from - start), Math.min(segment.text.length, to - start));
    if (part === '') continue;
    if (part.length === segment.text.length) drawn.push(segment);
    else drawn.push(segment.kind === 'block' ? { ...segment, text: part, wholeCode: segment.text } : { ...segment, text: part });
  }
  return drawn;
}
