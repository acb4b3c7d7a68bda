// A long channel in a windowed pane: only the rows near the viewport are drawn, and the chat's
// rules hold all the same — grouping across the edge of what is drawn, the scroll rule at the
// bottom and away from it, the copy mark of a code block far up, and that neither typing, nor a
// poll that brings nothing, nor a short scroll draws a row.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { ChatChannel, CurrentUser } from '../../frame/api/types';
import type { UseVoice } from '../../frame/voice/use_voice';
import { fakeUseVoice } from '../../frame/voice/testing/voice_test_fakes';
import { scrollElementTo, scrollToBottom, viewportWrapper } from '../../frame/testing/viewport';
import type { ChatMessage } from './chat_types';
import { ESTIMATED_PER_TASK } from './useRowEstimates';

const fakes = vi.hoisted(() => ({
  api: {
    getChatChannels: vi.fn(),
    getChatMembers: vi.fn(),
    getChatMessages: vi.fn(),
    sendChatMessage: vi.fn(),
    deleteChatMessage: vi.fn(),
    keptChatMessages: vi.fn(() => []),
    unsentChatMessages: vi.fn(() => []),
    getPolls: vi.fn(),
  },
  voice: null as unknown as UseVoice,
  // The ids of the message rows drawn, in order: each row draws its body once per render.
  drawn: [] as string[],
}));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));
vi.mock('../../frame/voice/use_voice', () => ({ useVoice: () => fakes.voice }));
vi.mock('./render_chat_content', async (original) => {
  const real = await original<typeof import('./render_chat_content')>();
  return {
    ChatContent: (props: Parameters<typeof real.ChatContent>[0]) => {
      fakes.drawn.push(props.messageId);
      return real.ChatContent(props);
    },
  };
});

const { CommunityChat } = await import('./CommunityChat');

const SERVER = Date.parse('2026-03-03T12:00:00.000Z');
const at = (ms: number) => new Date(SERVER + ms).toISOString();
const CHANNEL: ChatChannel = { id: 'chan_general', appId: 'vantrel', name: 'general', topic: '', channelType: 'text', createdAt: at(0) };
const APP = { id: 'vantrel', name: 'Vantrel', userAccessLevel: 'playtester' } as CatalogApp;
const ME = { id: 'me', email: 'me@x.test', displayName: 'Me', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;
const VIEWPORT = { width: 900, height: 600 };
const CODE = 'load level 3\nassert frame < 16ms';

// One author writing a minute apart (one group), with a code block in the third message, and
// someone else's message at `otherAt`.
function longChannel(count: number, otherAt = -1): ChatMessage[] {
  return Array.from({ length: count }, (_, index) => {
    const userId = index === otherAt ? 'bob' : 'ann';
    const content = index === 2 ? `Steps:\n\`\`\`\n${CODE}\n\`\`\`` : `message ${index}`;
    return { id: `m${index}`, channelId: CHANNEL.id, appId: 'vantrel', userId, userName: userId, userRole: 'playtester', content, createdAt: at(index * 1_000) };
  });
}

async function flush() {
  for (let i = 0; i < 8; i += 1) await act(async () => undefined);
}
async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  await flush();
}

let commits = 0;
async function openChannel(messages: ChatMessage[]) {
  fakes.api.getChatMessages.mockResolvedValueOnce(messages);
  render(
    <Profiler id="chat" onRender={() => (commits += 1)}>
      <CommunityChat app={APP} currentUser={ME} onOpenDM={vi.fn()} onUpdateCurrentUser={vi.fn()} />
    </Profiler>,
    { wrapper: viewportWrapper(VIEWPORT) },
  );
  await flush();
  // The first load scrolls to the end 50 ms after it arrives.
  await advance(50);
  const pane = screen.getByTestId('message-pane');
  return pane;
}

const drawnRows = () => screen.queryAllByTestId('chat-message').map((row) => row.getAttribute('data-message-id'));
const distance = (pane: HTMLElement) => pane.scrollHeight - pane.scrollTop - pane.clientHeight;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(SERVER + 3_600_000);
  fakes.api.getChatChannels.mockReset().mockResolvedValue([CHANNEL]);
  fakes.api.getChatMembers.mockReset().mockResolvedValue([]);
  fakes.api.getChatMessages.mockReset().mockResolvedValue([]);
  fakes.api.sendChatMessage.mockReset();
  fakes.api.deleteChatMessage.mockReset().mockResolvedValue(undefined);
  fakes.api.getPolls.mockReset().mockResolvedValue([]);
  fakes.voice = fakeUseVoice();
  fakes.drawn = [];
  commits = 0;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a long channel', () => {
  it('draws only the rows near the viewport, at the end once it has loaded', async () => {
    const pane = await openChannel(longChannel(2_000));
    const rows = drawnRows();
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.length).toBeLessThan(60);
    expect(rows).toContain('m1999');
    expect(rows).not.toContain('m0');
    expect(distance(pane)).toBeLessThan(150);
  });

  it('shows a row as a continuation when the message before it is not drawn, and a new author with a header', async () => {
    const pane = await openChannel(longChannel(2_000, 1_000));
    scrollElementTo(pane, pane.scrollHeight / 2);
    await flush();
    const rows = screen.getAllByTestId('chat-message');
    const first = rows[0];
    const firstIndex = Number(first.getAttribute('data-message-id')!.slice(1));
    // The row above the first drawn one is not in the page, yet the first continues its group.
    expect(screen.queryByText(`message ${firstIndex - 1}`)).toBeNull();
    expect(within(first).queryByTitle("View ann's profile")).toBeNull();
    const bob = rows.find((row) => row.getAttribute('data-message-id') === 'm1000');
    const after = rows.find((row) => row.getAttribute('data-message-id') === 'm1001');
    expect(bob && within(bob).getAllByTitle("View bob's profile").length).toBeGreaterThan(0);
    expect(after && within(after).getAllByTitle("View ann's profile").length).toBeGreaterThan(0);
  });

  it('pulls the view to the end for new messages within 150 px of the bottom, and leaves it where it is further up', async () => {
    const messages = longChannel(1_000);
    const pane = await openChannel(messages);
    const next = (id: string, ms: number) => ({ ...messages[0], id, content: id, createdAt: at(ms) });

    // At the bottom: the poll's messages are drawn and scrolled to.
    fakes.api.getChatMessages.mockResolvedValueOnce([next('new1', 2_000_000)]);
    await advance(2_500);
    expect(drawnRows()).toContain('new1');
    expect(distance(pane)).toBeLessThan(150);
    expect(screen.queryByTitle('Jump to recent messages')).toBeNull();

    // Far up: the view stays, the new message is not drawn there, and the jump button is offered.
    scrollElementTo(pane, 1_000);
    await flush();
    const top = pane.scrollTop;
    const button = screen.getByTitle('Jump to recent messages');
    fakes.api.getChatMessages.mockResolvedValueOnce([next('new2', 2_001_000)]);
    await advance(2_500);
    expect(pane.scrollTop).toBe(top);
    expect(drawnRows()).not.toContain('new2');

    fireEvent.click(button);
    await advance(100);
    expect(drawnRows()).toContain('new2');
    expect(distance(pane)).toBeLessThan(150);
    expect(screen.queryByTitle('Jump to recent messages')).toBeNull();
  });

  it('a code block far up keeps its copy mark while it is scrolled out and back', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const pane = await openChannel(longChannel(1_500));
    expect(screen.queryByTestId('code-block')).toBeNull();

    scrollElementTo(pane, 0);
    await flush();
    fireEvent.click(within(screen.getByTestId('code-block')).getByTitle('Copy Code'));
    await flush();
    expect(writeText).toHaveBeenCalledWith(CODE);
    expect(screen.getByTestId('code-block').getAttribute('data-copied')).toBe('true');

    scrollToBottom(pane);
    await flush();
    expect(screen.queryByTestId('code-block')).toBeNull();
    scrollElementTo(pane, 0);
    await flush();
    expect(screen.getByTestId('code-block').getAttribute('data-copied')).toBe('true');
    await advance(2_000);
    expect(screen.getByTestId('code-block').getAttribute('data-copied')).toBe('false');
  });

  it('typing and polls that bring nothing new draw no row, and a poll draws only the rows it brings into view', async () => {
    const messages = longChannel(1_000);
    await openChannel(messages);
    // The list is at rest (its scrolling flag has settled) before anything is counted.
    await advance(1_000);
    fakes.drawn = [];
    const box = screen.getByRole('textbox', { name: 'Message' });
    for (const text of ['h', 'he', 'hel', 'hello']) fireEvent.change(box, { target: { value: text } });
    expect(fakes.drawn).toEqual([]);

    // Empty message polls and a refresh of channels and members that gives the same lists
    // change nothing at all.
    const before = commits;
    await advance(6_000);
    expect(commits).toBe(before);
    // A poll that repeats a message the list holds draws no row (it still scrolls to the end).
    fakes.api.getChatMessages.mockResolvedValueOnce([messages[999]]);
    await advance(2_500);
    expect(fakes.drawn).toEqual([]);

    const shown = new Set(drawnRows());
    fakes.api.getChatMessages.mockResolvedValueOnce([{ ...messages[0], id: 'fresh', content: 'fresh', createdAt: at(5_000_000) }]);
    await advance(2_500);
    const newlyShown = drawnRows().filter((id) => !shown.has(id));
    expect(newlyShown).toContain('fresh');
    expect([...fakes.drawn].sort()).toEqual([...newlyShown].sort());
  });

  it('a scroll that keeps the view among the drawn rows draws nothing; one past them draws the rows it brings into view', async () => {
    const pane = await openChannel(longChannel(1_000));
    await advance(1_000);
    const before = commits;
    const shown = new Set(drawnRows());
    fakes.drawn = [];
    scrollElementTo(pane, pane.scrollTop - 40);
    await advance(500);
    expect(commits).toBe(before);
    expect(fakes.drawn).toEqual([]);

    scrollElementTo(pane, pane.scrollTop - 3_000);
    await advance(500);
    const brought = drawnRows().filter((id) => !shown.has(id));
    expect(brought.length).toBeGreaterThan(0);
    expect([...fakes.drawn].sort()).toEqual([...brought].sort());
  });

  it('draws its rows again when the pane comes back from the polls view with the list it held', async () => {
    await openChannel(longChannel(500));
    expect(drawnRows()).toContain('m499');
    fireEvent.click(screen.getByRole('button', { name: /Polls & Voting/ }));
    await flush();
    expect(screen.queryByTestId('message-pane')).toBeNull();
    fireEvent.click(within(screen.getByTestId('text-channels')).getByRole('button', { name: /general/ }));
    await flush();
    expect(drawnRows().length).toBeGreaterThan(0);
    await advance(2_500);
    expect(drawnRows().length).toBeGreaterThan(0);
  });

  it('keeps the row that holds the focus in the page while it is scrolled away', async () => {
    const pane = await openChannel(longChannel(1_000, 998));
    const profile = within(screen.getByTestId('message-pane')).getAllByTitle("View bob's profile")[0];
    profile.focus();
    expect(document.activeElement).toBe(profile);
    scrollElementTo(pane, 0);
    await flush();
    expect(drawnRows()).toContain('m0');
    expect(drawnRows()).toContain('m998');
    expect(document.activeElement).toBe(profile);
  });
});

// A long channel's last messages are drawn while the rest of it is still being read; the whole
// channel then replaces them, exactly as if it had come at once. A channel of many more rows than
// are estimated in one task keeps its last messages drawn while its rows are estimated.
describe('a long channel drawn from its last messages first', () => {
  async function openInParts(messages: ChatMessage[], tail: number) {
    let finish!: () => void;
    fakes.api.getChatMessages.mockImplementationOnce((_id: string, _after: unknown, options: { onFirstRows?: (rows: ChatMessage[]) => void }) => {
      options.onFirstRows?.(messages.slice(-tail));
      return new Promise<ChatMessage[]>((resolve) => (finish = () => resolve(messages)));
    });
    render(<CommunityChat app={APP} currentUser={ME} onOpenDM={vi.fn()} onUpdateCurrentUser={vi.fn()} />, { wrapper: viewportWrapper(VIEWPORT) });
    await flush();
    await advance(50);
    return { pane: screen.getByTestId('message-pane'), finish: async () => {
      finish();
      await flush();
    } };
  }

  const CASES = [
    { name: 'left at its end', count: 3_000, scrollUp: false },
    { name: 'scrolled to the top of what was drawn', count: 3_000, scrollUp: true },
    { name: 'estimated over several tasks, left at its end', count: 3 * ESTIMATED_PER_TASK, scrollUp: false },
    { name: 'estimated over several tasks, scrolled to the top of what was drawn', count: 3 * ESTIMATED_PER_TASK, scrollUp: true },
  ];
  it.each(CASES)('shows the newest rows at once and the exact channel once it is read ($name)', async ({ count, scrollUp }) => {
    const last = count - 1;
    const messages = longChannel(count, last - 10);
    const { pane, finish } = await openInParts(messages, 200);
    // The newest messages, grouped as in the whole channel, at the pane's end.
    expect(drawnRows()).toContain(`m${last}`);
    expect(distance(pane)).toBeLessThan(150);
    const bob = screen.getAllByTestId('chat-message').find((row) => row.getAttribute('data-message-id') === `m${last - 10}`);
    expect(bob && within(bob).getAllByTitle("View bob's profile").length).toBeGreaterThan(0);
    const topOfTail = `m${count - 200}`;
    if (scrollUp) {
      scrollElementTo(pane, 0);
      await flush();
      // What is drawn is read: the first of the last messages, with its author's header.
      expect(drawnRows()).toContain(topOfTail);
      expect(within(screen.getAllByTestId('chat-message')[0]).getAllByTitle("View ann's profile").length).toBeGreaterThan(0);
    }
    await finish();
    // While the whole channel is taken in, the rows shown stay where they are.
    expect(drawnRows()).toContain(scrollUp ? topOfTail : `m${last}`);
    await advance(50);
    if (scrollUp) {
      // The user's place is theirs: the pane is not pulled to the end, and keeps its rows.
      expect(distance(pane)).toBeGreaterThan(150);
      // The row that headed the last messages continues its group now.
      const head = screen.getAllByTestId('chat-message').find((row) => row.getAttribute('data-message-id') === topOfTail);
      expect(head).toBeDefined();
      expect(within(head!).queryByTitle("View ann's profile")).toBeNull();
    } else {
      expect(drawnRows()).toContain(`m${last}`);
      expect(distance(pane)).toBeLessThan(150);
    }
    // The whole channel, in order, down to its first message, which now heads its group.
    scrollElementTo(pane, 0);
    await flush();
    expect(drawnRows()[0]).toBe('m0');
    expect(within(screen.getAllByTestId('chat-message')[0]).getAllByTitle("View ann's profile").length).toBeGreaterThan(0);
    scrollElementTo(pane, pane.scrollHeight);
    await flush();
    const rows = drawnRows();
    expect(rows[rows.length - 1]).toBe(`m${last}`);
  });
});
