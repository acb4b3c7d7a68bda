// A message body as React text: fenced blocks with a copy button, inline code spans, and
// everything else exactly as typed. A long body is drawn in part at first (LongText); a code
// block cut short still copies its whole code.
import { useCallback, useRef, type ReactNode } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { LongText } from '../../frame/ui/LongText';
import { bodyBetween, bodyText, codeBlockKey, drawnBody, placedBody, type DrawnSegment, type PlacedBody } from './chat_content_rules';

function renderSegments(segments: DrawnSegment[], messageId: string, copiedKey: string | null, onCopy: (key: string, text: string) => void, wrapCode: boolean): ReactNode[] {
  const codeLayout = wrapCode ? 'whitespace-pre-wrap break-words' : 'overflow-x-auto whitespace-pre';
  return segments.map((segment, position) => {
    if (segment.kind === 'text') return <span key={position}>{segment.text}</span>;
    if (segment.kind === 'inline') {
      return (
        <code key={position} className="rounded bg-slate-800 px-1 py-0.5 font-mono text-[0.85em] text-pink-300">
          {segment.text}
        </code>
      );
    }
    const key = codeBlockKey(messageId, segment.index);
    const copied = copiedKey === key;
    return (
      <div key={position} className="group/code relative my-1.5" data-testid="code-block" data-copied={copied}>
        <pre className={`${codeLayout} rounded-lg border border-slate-800 bg-slate-950 p-3 pr-10 font-mono text-xs text-slate-200`}>{segment.text}</pre>
        <button
          type="button"
          title="Copy Code"
          aria-label="Copy Code"
          className="absolute right-2 top-2 rounded p-1 text-slate-400 hover:bg-slate-800 hover:text-white"
          onClick={() => onCopy(key, segment.wholeCode ?? segment.text)}
        >
          <Icon name={copied ? 'check' : 'clipboard'} className={`h-3.5 w-3.5 ${copied ? 'text-emerald-400' : ''}`} />
        </button>
      </div>
    );
  });
}

export interface ChatContentProps {
  content: string;
  messageId: string;
  // Which list the message is in, so that a message drawn whole stays so when its row is drawn again.
  list: 'chat' | 'dm';
  copiedKey: string | null;
  onCopy: (key: string, text: string) => void;
  // Direct messages wrap long code lines; the chat scrolls them sideways.
  wrapCode?: boolean;
  className?: string;
  testId?: string;
}

export function ChatContent({ content, messageId, list, copiedKey, onCopy, wrapCode = false, className, testId }: ChatContentProps) {
  const draw = (limit: number) => {
    const body = drawnBody(content, limit);
    return { node: renderSegments(body.segments, messageId, copiedKey, onCopy, wrapCode), cut: body.cut, drawnLength: body.drawnLength };
  };
  const text = useCallback(() => bodyText(content), [content]);
  // The body's segments are placed only once it is drawn whole.
  const placed = useRef<{ content: string; body: PlacedBody } | null>(null);
  const drawRange = useCallback(
    (from: number, to: number) => {
      if (placed.current?.content !== content) placed.current = { content, body: placedBody(content) };
      return renderSegments(bodyBetween(placed.current.body, from, to), messageId, copiedKey, onCopy, wrapCode);
    },
    [content, messageId, copiedKey, onCopy, wrapCode],
  );
  return <LongText text={text} draw={draw} drawRange={drawRange} className={className} testId={testId} keepWholeAs={`${list}:${messageId}`} />;
}
