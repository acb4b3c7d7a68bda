// How a message body splits into plain text, inline code and fenced code blocks. Nothing else
// is markup: links, mentions and HTML stay the text they are.
export type ChatSegment = { kind: 'text'; text: string } | { kind: 'inline'; text: string } | { kind: 'block'; text: string; index: number };

const FENCE = /```([\s\S]*?)```/g;
const INLINE = /`([^`]+)`/g;

function splitInline(text: string, into: ChatSegment[]): void {
  let at = 0;
  for (const match of text.matchAll(INLINE)) {
    if (match.index > at) into.push({ kind: 'text', text: text.slice(at, match.index) });
    into.push({ kind: 'inline', text: match[1] });
    at = match.index + match[0].length;
  }
  if (at < text.length) into.push({ kind: 'text', text: text.slice(at) });
}

export function splitChatContent(content: string): ChatSegment[] {
  const segments: ChatSegment[] = [];
  let at = 0;
  let index = 0;
  for (const match of content.matchAll(FENCE)) {
    splitInline(content.slice(at, match.index), segments);
    segments.push({ kind: 'block', text: match[1].trim(), index: index++ });
    at = match.index + match[0].length;
  }
  splitInline(content.slice(at), segments);
  return segments;
}

export function codeBlockKey(messageId: string, index: number): string {
  return `${messageId}_code_${index}`;
}

// Is the key that of one of this message's code blocks?
export function codeBlockOf(key: string | null, messageId: string): boolean {
  return key !== null && key.startsWith(`${messageId}_code_`) && /^\d+$/.test(key.slice(messageId.length + 6));
}
