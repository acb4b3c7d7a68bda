// A message's text (never markup; line breaks as written). A long one is drawn in blocks of a
// few thousand characters, cut after a line break where there is one, so that a reply growing
// piece by piece redraws and lays out only its last block, not everything before it; blocks out
// of view are not laid out at all until they are scrolled to.
import { memo, type CSSProperties } from 'react';

export const SEGMENT_CHARS = 8192;
// A line this long is cut anyway; the cut shows as one more line break inside it.
export const LONGEST_SEGMENT = 4 * SEGMENT_CHARS;

// The text in blocks; the blocks before the last stay the same as the text grows at its end.
export function textSegments(text: string): string[] {
  const segments: string[] = [];
  let start = 0;
  while (text.length - start > SEGMENT_CHARS) {
    const newline = text.indexOf('\n', start + SEGMENT_CHARS - 1);
    const end = newline === -1 || newline + 1 - start > LONGEST_SEGMENT ? start + LONGEST_SEGMENT : newline + 1;
    if (end >= text.length) break;
    segments.push(text.slice(start, end));
    start = end;
  }
  segments.push(text.slice(start));
  return segments;
}

// About the height of a full block in the panel; once drawn, a block keeps its real height.
const OUT_OF_VIEW: CSSProperties = { contentVisibility: 'auto', containIntrinsicSize: 'auto 2400px' };

const Segment = memo(function Segment({ text }: { text: string }) {
  return (
    <span className="block" style={OUT_OF_VIEW}>
      {text}
    </span>
  );
});

export function MessageText({ text }: { text: string }) {
  const segments = textSegments(text);
  return (
    <p data-testid="message-text" className="whitespace-pre-wrap break-words">
      {segments.length === 1 ? text : segments.map((segment, index) => <Segment key={index} text={segment} />)}
    </p>
  );
}
