// Each community view that draws an outside text whole draws a long one in part, with "Show the
// whole text", and the whole on request in the same place: a chat row, a direct-message row and
// a pitch on the voting screen. A code block cut at the limit still copies its whole code.
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { GreenlightPitch } from '../frame/api/types';
import { LONG_TEXT_LIMIT } from '../frame/ui/long_text';
import { SHOW_WHOLE_TEXT } from '../frame/ui/LongText';
import type { ChatMessage } from './chat/chat_types';
import { MessageItem } from './chat/MessageItem';
import type { DmMessage } from './dms/dm_rules';
import { DmMessageRow } from './dms/DmMessageRow';
import type { GreenlightArenaState } from './greenlight/useGreenlightArena';
import { VotingScreen } from './greenlight/VotingScreen';

afterEach(cleanup);

const LONG = Array.from({ length: 2_500 }, (_, i) => `line ${i}: words of a long text\n`).join('');
const noop = () => undefined;

const chatRow = (content: string): ReactElement => {
  const message: ChatMessage = { id: `m-${content.length}`, channelId: 'c', appId: 'a', userId: 'u', userName: 'Ann', userRole: 'playtester', content, createdAt: '2026-03-03T12:00:00Z' };
  return <MessageItem message={message} continuation={false} canDelete={false} copiedKey={null} onCopy={noop} onOpenProfile={noop} onDelete={noop} />;
};
const dmRow = (content: string): ReactElement => {
  const message: DmMessage = { id: `d-${content.length}`, conversationId: 'c', senderId: 'u', senderName: 'Ann', content, createdAt: '2026-03-03T12:00:00Z' };
  return <DmMessageRow message={message} continuation={false} canDelete={false} onDelete={noop} appStates={{}} copiedKey={null} onCopy={noop} onJoinGame={noop} onOpenTitle={noop} />;
};
const pitchScreen = (pitchText: string): ReactElement => {
  const pitch: GreenlightPitch = { id: 'p', appId: 'a', appName: 'Game', title: 'Plan', summary: 'short', pitchText, mediaUrls: [] };
  const arena = { queue: [pitch], position: 1, exitVoting: noop, skip: noop, mediaIndex: 0, setMediaIndex: noop, feedback: '', setFeedback: noop, addChip: noop, error: null, submitting: false, castVote: async () => undefined } as unknown as GreenlightArenaState;
  return <VotingScreen arena={arena} pitch={pitch} />;
};

describe.each<[string, (content: string) => ReactElement, string]>([
  ['a chat row', chatRow, 'message-body'],
  ['a direct-message row', dmRow, 'dm-body'],
  ['a pitch', pitchScreen, 'pitch-text'],
])('%s', (_name, view, testId) => {
  const drawn = () => screen.getByTestId(testId).firstElementChild?.textContent ?? '';

  it('draws a long text in part, and the whole in the same place on request', () => {
    render(view(LONG));
    const element = screen.getByTestId(testId);
    expect(drawn()).toBe(LONG.slice(0, LONG_TEXT_LIMIT));
    fireEvent.click(within(element).getByRole('button', { name: SHOW_WHOLE_TEXT }));
    expect(screen.getByTestId(testId)).toBe(element);
    expect(drawn()).toBe(LONG);
    expect(within(element).queryByRole('button', { name: SHOW_WHOLE_TEXT })).toBeNull();
  });

  it('draws a text at the limit whole, with no button', () => {
    render(view('y'.repeat(LONG_TEXT_LIMIT)));
    expect(drawn()).toHaveLength(LONG_TEXT_LIMIT);
    expect(screen.queryByRole('button', { name: SHOW_WHOLE_TEXT })).toBeNull();
  });
});

describe('a chat message with code at the cut', () => {
  it('counts the text as it reads, and the code block cut short, or drawn in pieces, copies its whole code', () => {
    const code = 'z'.repeat(LONG_TEXT_LIMIT);
    const onCopy = vi.fn();
    const message: ChatMessage = { id: 'code', channelId: 'c', appId: 'a', userId: 'u', userName: 'Ann', userRole: 'playtester', content: `see \`x\`\n\`\`\`\n${code}\n\`\`\``, createdAt: '2026-03-03T12:00:00Z' };
    render(<MessageItem message={message} continuation={false} canDelete={false} copiedKey={null} onCopy={onCopy} onOpenProfile={noop} onDelete={noop} />);
    const block = screen.getByTestId('code-block');
    // "see ", "x" and "\n" come first: the block draws the rest of the 20,000.
    expect(block.querySelector('pre')?.textContent).toHaveLength(LONG_TEXT_LIMIT - 6);
    fireEvent.click(within(block).getByTitle('Copy Code'));
    expect(onCopy).toHaveBeenCalledWith('code_code_0', code);

    // Drawn whole, in pieces, the block stays code wherever a piece cuts it.
    fireEvent.click(screen.getByRole('button', { name: SHOW_WHOLE_TEXT }));
    const parts = screen.getAllByTestId('code-block');
    expect(parts.map((part) => part.querySelector('pre')?.textContent).join('')).toBe(code);
    expect(screen.getAllByText('x')[0].tagName).toBe('CODE');
    fireEvent.click(within(parts[parts.length - 1]).getByTitle('Copy Code'));
    expect(onCopy).toHaveBeenLastCalledWith('code_code_0', code);
  });
});
