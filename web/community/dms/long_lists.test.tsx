// The social view with a long conversation and a long friend list, both windowed: few rows in
// the page, the scroll rule and the sender grouping of the conversation, each friend row placed
// in the whole list for screen readers, and reloads that bring nothing changing nothing.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CurrentUser, DMConversation, DMMessage, FriendEntry } from '../../frame/api/types';
import type { LauncherSettings } from '../../frame/native/types';
import { scrollElementTo, viewportWrapper } from '../../frame/testing/viewport';

const fakes = vi.hoisted(() => ({
  api: {
    getFriends: vi.fn(),
    getDMConversations: vi.fn(),
    getDMMessages: vi.fn(),
    sendDMMessage: vi.fn(),
    deleteDMMessage: vi.fn(),
  },
}));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const { DirectMessages } = await import('./DirectMessages');

const T0 = Date.parse('2026-03-03T12:00:00.000Z');
const at = (ms: number) => new Date(T0 + ms).toISOString();
const ME = { id: 'me', email: 'me@x.test', displayName: 'Me', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;
const CONVERSATION: DMConversation = { id: 'c1', isGroup: false, participants: [], recipient: { id: 'ann', displayName: 'Ann', isOnline: true }, unreadCount: 0 };
const VIEWPORT = { width: 900, height: 600 };

// Ann and I take turns, three messages each.
const conversation = (count: number): DMMessage[] =>
  Array.from({ length: count }, (_, index) => {
    const senderId = Math.floor(index / 3) % 2 === 0 ? 'ann' : 'me';
    return { id: `d${index}`, conversationId: 'c1', senderId, senderName: senderId, content: `line ${index}`, createdAt: at(index * 1_000) };
  });
const friends = (count: number): FriendEntry[] =>
  Array.from({ length: count }, (_, index) => ({ friendshipId: `fs_${index}`, user: { id: `f${index}`, displayName: `Friend ${index}`, email: `f${index}@x.test`, isOnline: index % 2 === 0 } }));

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
async function renderView() {
  render(
    <Profiler id="dms" onRender={() => (commits += 1)}>
      <DirectMessages
        currentUser={ME}
        targetRecipientId={null}
        onClearTargetRecipient={vi.fn()}
        onSelectApp={vi.fn()}
        onSetActivity={vi.fn()}
        settings={{ defaultInstallDir: '/games' } as LauncherSettings}
        currentActivity={null}
        onOpenAiAssistant={vi.fn()}
      />
    </Profiler>,
    { wrapper: viewportWrapper(VIEWPORT) },
  );
  await flush();
}

const drawnMessages = () => screen.queryAllByTestId('dm-message').map((row) => row.getAttribute('data-message-id'));
const distance = (pane: HTMLElement) => pane.scrollHeight - pane.scrollTop - pane.clientHeight;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(T0 + 86_400_000);
  for (const fake of Object.values(fakes.api)) fake.mockReset();
  fakes.api.getFriends.mockResolvedValue({ friends: [], incoming: [], outgoing: [] });
  fakes.api.getDMConversations.mockResolvedValue([CONVERSATION]);
  fakes.api.getDMMessages.mockResolvedValue([]);
  commits = 0;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a long conversation', () => {
  it('draws the rows near its end, groups by sender across the edge, and keeps a reader further up in place', async () => {
    const messages = conversation(3_000);
    fakes.api.getDMMessages.mockResolvedValueOnce(messages);
    await renderView();
    fireEvent.click(document.querySelector('[data-conversation-id="c1"]')!);
    await flush();
    await advance(50);
    const pane = screen.getByTestId('dm-pane');
    expect(drawnMessages()).toContain('d2999');
    expect(drawnMessages().length).toBeLessThan(60);
    expect(distance(pane)).toBeLessThan(150);

    scrollElementTo(pane, pane.scrollHeight / 2);
    await flush();
    const rows = screen.getAllByTestId('dm-message');
    // Each row's sender line is there exactly when the message before it, drawn or not, came
    // from someone else.
    for (const row of rows) {
      const index = Number(row.getAttribute('data-message-id')!.slice(1));
      const startsRun = index % 3 === 0;
      expect(within(row).queryByTestId('dm-sender') !== null).toBe(startsRun);
    }

    const top = pane.scrollTop;
    fakes.api.getDMMessages.mockResolvedValueOnce([{ ...messages[0], id: 'fresh', content: 'fresh', createdAt: at(9_000_000) }]);
    await advance(2_500);
    expect(pane.scrollTop).toBe(top);
    expect(screen.getByText('Jump to present')).toBeTruthy();
    fireEvent.click(screen.getByText('Jump to present'));
    await advance(100);
    expect(drawnMessages()).toContain('fresh');
  });
});

describe('a long friend list', () => {
  it('draws a few rows, each placed in the whole list, and a reload with nothing new changes nothing', async () => {
    const list = friends(2_000);
    fakes.api.getFriends.mockResolvedValue({ friends: list, incoming: [], outgoing: [] });
    await renderView();
    fireEvent.click(screen.getByRole('tab', { name: 'All (2000)' }));
    await flush();
    const rows = screen.getAllByTestId('friend-row');
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.length).toBeLessThan(40);
    expect(rows[0].getAttribute('aria-setsize')).toBe('2000');
    expect(rows[0].getAttribute('aria-posinset')).toBe('1');
    expect(within(rows[1]).getByText(/Offline/)).toBeTruthy();

    scrollElementTo(screen.getByTestId('friends-scroller'), 52 * 1_500);
    await flush();
    const lower = screen.getAllByTestId('friend-row');
    expect(lower.some((row) => row.getAttribute('data-user-id') === 'f1500')).toBe(true);
    expect(lower.some((row) => row.getAttribute('data-user-id') === 'f0')).toBe(false);

    // Back from a conversation, the list that was loaded is drawn again at once.
    fireEvent.click(document.querySelector('[data-conversation-id="c1"]')!);
    await flush();
    fireEvent.click(within(screen.getByTestId('conversation-column')).getByRole('button', { name: /^Friends/ }));
    await flush();
    fireEvent.click(screen.getByRole('tab', { name: 'All (2000)' }));
    await flush();
    expect(screen.getAllByTestId('friend-row').length).toBeGreaterThan(0);

    // The 15 s reload brings the same records, as new objects.
    fakes.api.getFriends.mockResolvedValue({ friends: list.map((entry) => ({ ...entry, user: { ...entry.user } })), incoming: [], outgoing: [] });
    fakes.api.getDMConversations.mockResolvedValue([{ ...CONVERSATION }]);
    await advance(1_000);
    const before = commits;
    await advance(15_000);
    expect(fakes.api.getFriends.mock.calls.length).toBeGreaterThan(1);
    expect(commits).toBe(before);
  });
});
