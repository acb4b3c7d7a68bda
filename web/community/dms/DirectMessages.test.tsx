import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppLocalState, LauncherSettings } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import type { Activity, CurrentUser, DMConversation, DMMessage, FriendEntry } from '../../frame/api/types';
import { networkFailure, replyFailure } from '../../frame/api/failures';
import { ReplyShapeError } from '../../frame/api/read_reply';
import { viewportWrapper } from '../../frame/testing/viewport';
import { RunningGames } from '../../frame/install/running_games';

const fakes = vi.hoisted(() => ({
  api: {
    getFriends: vi.fn(),
    getDMConversations: vi.fn(),
    getDMMessages: vi.fn(),
    sendDMMessage: vi.fn(),
    deleteDMMessage: vi.fn(),
    sendFriendRequest: vi.fn(),
    respondToFriendRequest: vi.fn(),
    removeFriend: vi.fn(),
    getOrCreateDMConversation: vi.fn(),
    createGroupDM: vi.fn(),
    updateGroupDMTitle: vi.fn(),
    addGroupDMParticipants: vi.fn(),
    leaveGroupDM: vi.fn(),
  },
  native: { setPendingJoin: vi.fn(), getInstalled: vi.fn(), launchGame: vi.fn() },
}));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));
vi.mock('../../frame/native/wrappers', async (original) => {
  const real = await original<Record<string, object>>();
  return {
    ...real,
    nativeLocalServer: { ...real.nativeLocalServer, setPendingJoin: fakes.native.setPendingJoin },
    nativePackages: { ...real.nativePackages, getInstalled: fakes.native.getInstalled, launchGame: fakes.native.launchGame },
  };
});

const { DirectMessages } = await import('./DirectMessages');

const T0 = Date.parse('2026-03-03T12:00:00.000Z');
const at = (ms: number) => new Date(T0 + ms).toISOString();
const dm = (id: string, conversationId: string, senderId: string, ms: number, content = id): DMMessage => ({ id, conversationId, senderId, senderName: senderId, content, createdAt: at(ms) });
const ME = { id: 'me', email: 'me@x.test', displayName: 'Me', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;
const friend = (id: string, name: string, extra: object = {}): FriendEntry => ({ friendshipId: `fs_${id}`, user: { id, displayName: name, email: `${id}@x.test`, isOnline: true, ...extra } });
const direct = (id: string, recipientId: string, extra: Partial<DMConversation> = {}): DMConversation => ({ id, isGroup: false, participants: [], recipient: { id: recipientId, displayName: recipientId, isOnline: true }, unreadCount: 0, ...extra });
const VANTREL = { id: 'vantrel', name: 'Vantrel', tagline: 'Sail', packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel', defaultArgs: [], channels: { beta: { buildNumber: 7 } } } } as unknown as CatalogApp;

async function flush() {
  for (let i = 0; i < 8; i += 1) await act(async () => undefined);
}
async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  await flush();
}
function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

interface Options {
  targetRecipientId?: string | null;
  appStates?: Record<string, AppLocalState>;
  currentActivity?: Activity | null;
  runningGames?: RunningGames;
}
async function renderView(options: Options = {}) {
  const props = {
    onClearTargetRecipient: vi.fn(),
    onSelectApp: vi.fn(),
    onSetActivity: vi.fn(),
    onOpenAiAssistant: vi.fn(),
  };
  const view = render(
    <DirectMessages
      currentUser={ME}
      targetRecipientId={options.targetRecipientId ?? null}
      apps={[VANTREL]}
      appStates={options.appStates ?? {}}
      settings={{ defaultInstallDir: '/games' } as LauncherSettings}
      currentActivity={options.currentActivity ?? null}
      runningGames={options.runningGames}
      {...props}
    />,
    { wrapper: viewportWrapper() },
  );
  await flush();
  return { ...view, props };
}

const bodies = () => screen.queryAllByTestId('dm-body').map((node) => node.textContent);
const composer = () => screen.getByLabelText('Message') as HTMLTextAreaElement;
const openEntry = async (id: string) => {
  fireEvent.click(document.querySelector(`[data-conversation-id="${id}"]`)!);
  await flush();
};
function type(text: string) {
  fireEvent.change(composer(), { target: { value: text } });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(T0);
  for (const fake of [...Object.values(fakes.api), ...Object.values(fakes.native)]) fake.mockReset();
  fakes.api.getFriends.mockResolvedValue({ friends: [], incoming: [], outgoing: [] });
  fakes.api.getDMConversations.mockResolvedValue([direct('c1', 'ann'), direct('c2', 'bob')]);
  fakes.api.getDMMessages.mockResolvedValue([]);
  fakes.api.deleteDMMessage.mockResolvedValue(undefined);
  fakes.native.setPendingJoin.mockResolvedValue(null);
  fakes.native.launchGame.mockResolvedValue(7);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the open conversation', () => {
  it('a poll that brings the sent message before the send answers leaves one copy', async () => {
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('m1', 'c1', 'ann', 0, 'first')]);
    await renderView();
    await openEntry('c1');
    expect(bodies()).toEqual(['first']);

    const send = deferred<DMMessage>();
    fakes.api.sendDMMessage.mockReturnValueOnce(send.promise);
    type('  hello  ');
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await flush();
    expect(fakes.api.sendDMMessage).toHaveBeenCalledWith('c1', 'hello');
    // The box keeps the text until the send is confirmed.
    expect(composer().value).toBe('  hello  ');
    expect(screen.getByText('sending...')).toBeTruthy();

    const sent = dm('m2', 'c1', 'me', 1_000, 'hello');
    fakes.api.getDMMessages.mockResolvedValueOnce([sent]);
    await advance(2_500);
    expect(fakes.api.getDMMessages).toHaveBeenLastCalledWith('c1', at(0), 50, expect.objectContaining({ strict: true }));
    await act(async () => send.resolve(sent));
    await flush();
    expect(bodies()).toEqual(['first', 'hello']);
    expect(screen.queryByText('sending...')).toBeNull();
    expect(composer().value).toBe('');
    // The send never moves the cursor: the next poll still asks from the last fetched message.
    fakes.api.getDMMessages.mockResolvedValueOnce([sent, dm('m3', 'c1', 'ann', 2_000, 'later')]);
    await advance(2_500);
    expect(fakes.api.getDMMessages).toHaveBeenLastCalledWith('c1', at(1_000), 50, expect.objectContaining({ strict: true }));
    expect(bodies()).toEqual(['first', 'hello', 'later']);
  });

  it('an open conversation whose polls cannot be read keeps its messages and its list, and says so until a poll can be read', async () => {
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('m1', 'c1', 'ann', 0, 'first')]);
    await renderView();
    await openEntry('c1');
    expect(bodies()).toEqual(['first']);
    const unreadable = (list: string) => new ReplyShapeError(`The web API's reply holds no readable ${list}.`);
    fakes.api.getDMMessages.mockRejectedValue(unreadable('messages'));
    fakes.api.getDMConversations.mockRejectedValue(unreadable('conversations'));
    await advance(15_000);
    expect(bodies()).toEqual(['first']);
    expect(screen.getByTestId('chat-title').textContent).toBe('ann');
    expect(screen.getAllByTestId('conversation-entry')).toHaveLength(2);
    expect(screen.getAllByTestId('reload-failure').map((node) => node.textContent)).toEqual([
      "Your conversations could not be loaded: The web API's reply holds no readable conversations.Retry",
      "The messages could not be loaded: The web API's reply holds no readable messages.Retry",
    ]);
    fakes.api.getDMMessages.mockResolvedValue([dm('m2', 'c1', 'ann', 1_000, 'second')]);
    fakes.api.getDMConversations.mockResolvedValue([direct('c1', 'ann'), direct('c2', 'bob')]);
    // Each list backs off while failing: a minute brings both back.
    await advance(60_000);
    expect(bodies()).toEqual(['first', 'second']);
    expect(screen.queryByTestId('reload-failure')).toBeNull();
  });

  it('a poll of the previous conversation that answers after a switch is dropped', async () => {
    await renderView();
    await openEntry('c1');
    const late = deferred<DMMessage[]>();
    fakes.api.getDMMessages.mockReturnValueOnce(late.promise);
    await advance(2_500);
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('b1', 'c2', 'bob', 0, 'from bob')]);
    await openEntry('c2');
    await act(async () => late.resolve([dm('a9', 'c1', 'ann', 5, 'from ann')]));
    await flush();
    expect(bodies()).toEqual(['from bob']);
  });

  it('a failed send keeps its text in the box and in its marked entry, which goes again on Retry', async () => {
    await renderView();
    await openEntry('c1');
    fakes.api.sendDMMessage.mockRejectedValueOnce(networkFailure(new TypeError('Failed to fetch')));
    type('lost');
    fireEvent.click(screen.getByLabelText('Send message'));
    await flush();
    expect(screen.getByTestId('send-failure').textContent).toBe('Failed to send: the web service cannot be reached.Retry');
    expect(composer().value).toBe('lost');
    expect(bodies()).toEqual(['lost']);

    fakes.api.sendDMMessage.mockResolvedValueOnce(dm('m5', 'c1', 'me', 5, 'lost'));
    fireEvent.click(screen.getByTitle('Send this message again'));
    await flush();
    expect(fakes.api.sendDMMessage).toHaveBeenLastCalledWith('c1', 'lost');
    expect(screen.queryByTestId('send-failure')).toBeNull();
    expect(screen.getByTestId('dm-message').getAttribute('data-message-id')).toBe('m5');
    expect(composer().value).toBe('');
  });

  it('the same text sent again from the box is the failed message again, not a second copy', async () => {
    await renderView();
    await openEntry('c1');
    fakes.api.sendDMMessage.mockRejectedValueOnce(replyFailure(413, 'Failed to send message', 'Message too long'));
    type('again');
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await flush();
    expect(screen.getByTestId('send-failure').textContent).toBe('Failed to send: Message too long.Retry');
    fakes.api.sendDMMessage.mockResolvedValueOnce(dm('m6', 'c1', 'me', 6, 'again'));
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await flush();
    expect(bodies()).toEqual(['again']);
    expect(composer().value).toBe('');
  });

  it('a failed entry survives a switch of conversation and a new first page, and deleting it sends nothing', async () => {
    await renderView();
    await openEntry('c1');
    fakes.api.sendDMMessage.mockRejectedValueOnce(networkFailure(new TypeError('Failed to fetch')));
    type('keep me');
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await flush();
    await openEntry('c2');
    expect(bodies()).toEqual([]);
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('m1', 'c1', 'ann', 0, 'hi')]);
    await openEntry('c1');
    expect(bodies()).toEqual(['hi', 'keep me']);
    expect(screen.getByTestId('send-failure')).toBeTruthy();
    const row = screen.getAllByTestId('dm-message')[1];
    fireEvent.click(within(row).getByTitle('Delete message'));
    await flush();
    expect(bodies()).toEqual(['hi']);
    expect(fakes.api.deleteDMMessage).not.toHaveBeenCalled();
    await openEntry('c2');
    await openEntry('c1');
    expect(bodies()).toEqual([]);
  });

  it('a send still on its way when the view switches away is shown again on return and marked when it fails', async () => {
    const send = deferred<DMMessage>();
    await renderView();
    await openEntry('c1');
    fakes.api.sendDMMessage.mockReturnValueOnce(send.promise);
    type('in flight');
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await flush();
    await openEntry('c2');
    await openEntry('c1');
    expect(bodies()).toEqual(['in flight']);
    expect(screen.getByText('sending...')).toBeTruthy();
    await act(async () => send.reject(networkFailure(new TypeError('Failed to fetch'))));
    await flush();
    expect(screen.getByTestId('send-failure').textContent).toBe('Failed to send: the web service cannot be reached.Retry');
    await advance(2_500);
    expect(bodies()).toEqual(['in flight']);
  });

  it('a message sent while the first page loads stays after it', async () => {
    const page = deferred<DMMessage[]>();
    await renderView();
    fakes.api.getDMMessages.mockReturnValueOnce(page.promise);
    fakes.api.sendDMMessage.mockResolvedValueOnce(dm('m9', 'c1', 'me', 9, 'quick'));
    await openEntry('c1');
    type('quick');
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await flush();
    await act(async () => page.resolve([dm('m1', 'c1', 'ann', 0, 'older')]));
    await flush();
    expect(bodies()).toEqual(['older', 'quick']);
  });

  it('a first page that fails says why instead of the empty history, and loads on Try again', async () => {
    await renderView();
    fakes.api.getDMMessages.mockRejectedValueOnce(networkFailure(new TypeError('Failed to fetch')));
    await openEntry('c1');
    expect(screen.getByTestId('load-failure').textContent).toContain('The messages could not be loaded: the web service cannot be reached.');
    expect(screen.queryByText('This is the start of your direct message history')).toBeNull();
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('m1', 'c1', 'ann', 0, 'there')]);
    fireEvent.click(screen.getByText('Try again'));
    await flush();
    expect(bodies()).toEqual(['there']);
  });

  it('sends nothing for blank text, breaks lines on Shift+Enter and only advises the length', async () => {
    await renderView();
    await openEntry('c1');
    type('   ');
    fireEvent.keyDown(composer(), { key: 'Enter' });
    type('a');
    fireEvent.keyDown(composer(), { key: 'Enter', shiftKey: true });
    await flush();
    expect(fakes.api.sendDMMessage).not.toHaveBeenCalled();
    type('x'.repeat(2_001));
    expect(composer().value).toHaveLength(2_001);
    expect(screen.getByTestId('composer-count').textContent).toBe('2001/2000');
  });

  it('a text typed and not sent is still in the composer after a visit to the friends list', async () => {
    await renderView();
    await openEntry('c1');
    type('see you at eight');
    fireEvent.click(screen.getByRole('button', { name: 'Friends List' }));
    await flush();
    expect(screen.queryByLabelText('Message')).toBeNull();
    await openEntry('c1');
    expect(composer().value).toBe('see you at eight');
  });

  it('message text is text: markup and links stay as typed', async () => {
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('m1', 'c1', 'ann', 0, '<img src=x onerror=alert(1)> **bold**')]);
    await renderView();
    await openEntry('c1');
    expect(bodies()).toEqual(['<img src=x onerror=alert(1)> **bold**']);
    expect(document.querySelector('[data-testid=dm-body] img')).toBeNull();
  });
});

describe('the message box', () => {
  it('takes the focus when a conversation opens from the friends list, and again for the next one', async () => {
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann')], incoming: [], outgoing: [] });
    fakes.api.getOrCreateDMConversation.mockResolvedValueOnce({ conversationId: 'c1' });
    await renderView();
    fireEvent.click(screen.getByRole('tab', { name: /^All/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Message' }));
    await flush();
    expect(fakes.api.getOrCreateDMConversation).toHaveBeenCalledWith('ann');
    expect(document.activeElement).toBe(composer());
    composer().blur();
    await openEntry('c2');
    expect(document.activeElement).toBe(composer());
  });
});

describe('the friends and conversation lists', () => {
  it('a failed reload keeps the lists that came, and an empty load that failed says so with Retry', async () => {
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann')], incoming: [], outgoing: [] });
    await renderView();
    fireEvent.click(screen.getByRole('tab', { name: 'All (1)' }));
    expect(screen.getByText('Ann')).toBeTruthy();
    fakes.api.getFriends.mockRejectedValue(networkFailure(new TypeError('Failed to fetch')));
    await advance(15_000);
    expect(fakes.api.getFriends).toHaveBeenLastCalledWith(expect.objectContaining({ strict: true }));
    expect(screen.getByText('Ann')).toBeTruthy();
    expect(screen.getAllByTestId('conversation-entry')).toHaveLength(2);
    expect(screen.queryByTestId('load-failure')).toBeNull();
  });

  // Each list's failure names that list, and the other list shows what came for it.
  const CONVERSATIONS_FAILED = 'Your conversations could not be loaded: the web service cannot be reached.Retry';
  const FRIENDS_FAILED = "Your friends could not be loaded: The web API's reply holds no readable friends.Retry";
  it.each<[string, boolean, boolean, string[], number]>([
    ['the friends', true, false, [FRIENDS_FAILED], 2],
    ['the conversations', false, true, [CONVERSATIONS_FAILED], 0],
    ['both lists', true, true, [CONVERSATIONS_FAILED, FRIENDS_FAILED], 0],
  ])('a first load of which %s failed says so for each failed list only, and Retry loads them', async (_name, friendsFail, conversationsFail, failures, entries) => {
    if (friendsFail) fakes.api.getFriends.mockRejectedValue(new ReplyShapeError("The web API's reply holds no readable friends."));
    if (conversationsFail) fakes.api.getDMConversations.mockRejectedValue(networkFailure(new TypeError('Failed to fetch')));
    await renderView();
    expect(screen.getAllByTestId('load-failure').map((node) => node.textContent)).toEqual(failures);
    expect(screen.queryAllByTestId('conversation-entry')).toHaveLength(entries);
    expect(screen.queryByText('No direct messages yet.')).toBeNull();
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann')], incoming: [], outgoing: [] });
    fakes.api.getDMConversations.mockResolvedValue([direct('c1', 'ann'), direct('c2', 'bob')]);
    fireEvent.click(screen.getAllByRole('button', { name: 'Retry' })[0]);
    await flush();
    expect(screen.queryByTestId('load-failure')).toBeNull();
    expect(screen.getAllByTestId('conversation-entry')).toHaveLength(2);
  });

  it('a first load whose friends reply cannot be read says so, never "nobody online", and Retry loads it', async () => {
    fakes.api.getFriends.mockRejectedValue(new ReplyShapeError("The web API's reply holds no readable friends."));
    await renderView();
    expect(screen.getAllByTestId('load-failure').map((node) => node.textContent)).toContain("Your friends could not be loaded: The web API's reply holds no readable friends.Retry");
    expect(screen.queryByText('No friends are currently online.')).toBeNull();
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann')], incoming: [], outgoing: [] });
    fireEvent.click(screen.getAllByRole('button', { name: 'Retry' })[0]);
    await flush();
    expect(screen.queryByTestId('load-failure')).toBeNull();
  });

  it.each<[string, unknown, string]>([
    ['the service is away', networkFailure(new TypeError('Failed to fetch')), 'Failed to remove friend: the web service cannot be reached.'],
    ['it refuses', replyFailure(404, 'Failed to remove friend', 'Friendship not found'), 'Failed to remove friend: Friendship not found.'],
    ['the page itself fails', new TypeError("Cannot read properties of null (reading 'id')"), 'Failed to remove friend: something went wrong on this page.'],
  ])('a remove that fails because %s says so in the friends view and keeps the friend', async (_name, error, text) => {
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann')], incoming: [], outgoing: [] });
    fakes.api.removeFriend.mockRejectedValueOnce(error);
    vi.spyOn(window, 'confirm').mockReturnValueOnce(true);
    await renderView();
    fireEvent.click(screen.getByRole('tab', { name: 'All (1)' }));
    fireEvent.click(screen.getByRole('button', { name: 'Remove Friend' }));
    await flush();
    expect(within(screen.getByTestId('friends-panel')).getByRole('alert').textContent).toBe(text);
    expect(screen.getByText('Ann')).toBeTruthy();
  });

  it('a conversation that cannot be opened says why in the friends view', async () => {
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann')], incoming: [], outgoing: [] });
    fakes.api.getOrCreateDMConversation.mockRejectedValueOnce(networkFailure(new TypeError('Failed to fetch')));
    await renderView();
    fireEvent.click(screen.getByRole('button', { name: 'Message' }));
    await flush();
    expect(within(screen.getByTestId('friends-panel')).getByRole('alert').textContent).toBe('Failed to open conversation: the web service cannot be reached.');
  });
});

describe('friend requests', () => {
  it.each<[string, () => void, string]>([
    ['a request the other side made first makes friends at once', () => fakes.api.sendFriendRequest.mockResolvedValueOnce({ success: true, accepted: true }), '✓ You are now friends with sam@x.test!'],
    ['a new request is sent', () => fakes.api.sendFriendRequest.mockResolvedValueOnce({ success: true, accepted: false }), '✓ Friend request sent to sam@x.test!'],
    ['a refusal shows its reason', () => fakes.api.sendFriendRequest.mockRejectedValueOnce(new Error('User not found')), '✕ User not found'],
  ])('%s', async (_name, script, status) => {
    script();
    await renderView();
    fireEvent.click(screen.getByRole('tab', { name: 'Add Friend' }));
    const input = screen.getByLabelText("Friend's email address");
    fireEvent.change(input, { target: { value: '  sam@x.test ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send Request' }));
    await flush();
    expect(fakes.api.sendFriendRequest).toHaveBeenCalledWith({ email: 'sam@x.test' });
    expect(screen.getByTestId('add-friend-status').textContent).toBe(status);
  });

  it('only outgoing requests put no badge on Friends or Pending', async () => {
    fakes.api.getFriends.mockResolvedValue({ friends: [], incoming: [], outgoing: [friend('sam', 'Sam')] });
    await renderView();
    expect(screen.queryByTestId('incoming-badge')).toBeNull();
    fireEvent.click(screen.getByRole('tab', { name: 'Pending' }));
    expect(screen.getByRole('tab', { name: 'Pending' }).textContent).toBe('Pending');
    expect(screen.getByText('Sent to sam@x.test')).toBeTruthy();
    fakes.api.respondToFriendRequest.mockResolvedValueOnce(undefined);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await flush();
    expect(fakes.api.respondToFriendRequest).toHaveBeenCalledWith('fs_sam', 'decline');
  });
});

describe('groups', () => {
  it('creates a group with the friends in the order they were ticked', async () => {
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann'), friend('bob', 'Bob'), friend('cat', 'Cat')], incoming: [], outgoing: [] });
    fakes.api.createGroupDM.mockResolvedValueOnce({ success: true, conversationId: 'g1' });
    await renderView();
    fireEvent.click(screen.getByTitle('Create Group Chat'));
    const dialog = screen.getByRole('dialog', { name: 'Create Group Direct Message' });
    fireEvent.change(within(dialog).getByLabelText(/Group Name/), { target: { value: '  Squad  ' } });
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Cat$/ }));
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Ann$/ }));
    expect(within(dialog).getByText('Select Friends (2 selected)')).toBeTruthy();
    fakes.api.getDMConversations.mockResolvedValue([{ id: 'g1', isGroup: true, title: 'Squad', participants: [] }]);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Create Group (2)' }));
    await flush();
    expect(fakes.api.createGroupDM).toHaveBeenCalledWith(['cat', 'ann'], 'Squad');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByTestId('chat-title').textContent).toBe('Squad');
  });

  it('leaves only after the confirmation and returns to the friends view', async () => {
    fakes.api.getDMConversations.mockResolvedValue([{ id: 'g1', isGroup: true, title: '', participants: [{ id: 'me', displayName: 'Me' }] }]);
    fakes.api.leaveGroupDM.mockResolvedValue(undefined);
    await renderView();
    await openEntry('g1');
    expect(screen.getByTestId('chat-title').textContent).toBe('Group Chat');
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    fireEvent.click(screen.getByTitle('Leave Group'));
    await flush();
    expect(confirm).toHaveBeenCalledWith('Are you sure you want to leave this group chat?');
    expect(fakes.api.leaveGroupDM).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTitle('Leave Group'));
    await flush();
    expect(fakes.api.leaveGroupDM).toHaveBeenCalledWith('g1');
    expect(screen.getByTestId('friends-panel')).toBeTruthy();
  });

  it('a failed rename shows the reason in the conversation and stays in rename mode', async () => {
    fakes.api.getDMConversations.mockResolvedValue([{ id: 'g1', isGroup: true, title: 'Old', participants: [] }]);
    fakes.api.updateGroupDMTitle.mockRejectedValueOnce(replyFailure(404, 'Failed to update group title', 'Group not found'));
    await renderView();
    await openEntry('g1');
    fireEvent.click(screen.getByTitle('Rename Group'));
    fireEvent.change(screen.getByPlaceholderText('Group name'), { target: { value: ' New ' } });
    fireEvent.click(screen.getByTitle('Save name'));
    await flush();
    expect(fakes.api.updateGroupDMTitle).toHaveBeenCalledWith('g1', 'New');
    expect(within(screen.getByTestId('chat-panel')).getByRole('alert').textContent).toBe('Failed to update group title: Group not found.');
    expect(screen.getByPlaceholderText('Group name')).toBeTruthy();
  });

  it.each<[string, () => void, string]>([
    ['create', () => fireEvent.click(screen.getByTitle('Create Group Chat')), 'Create Group (1)'],
    ['add members', () => fireEvent.click(screen.getByTitle('Add friends to group')), 'Add (1)'],
  ])('a failed %s says why inside its dialog, which stays open with the choice', async (_name, open, confirm) => {
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann')], incoming: [], outgoing: [] });
    fakes.api.getDMConversations.mockResolvedValue([{ id: 'g1', isGroup: true, title: 'Squad', participants: [{ id: 'me', displayName: 'Me' }] }]);
    fakes.api.createGroupDM.mockRejectedValueOnce(networkFailure(new TypeError('Failed to fetch')));
    fakes.api.addGroupDMParticipants.mockRejectedValueOnce(networkFailure(new TypeError('Failed to fetch')));
    await renderView();
    await openEntry('g1');
    open();
    const dialog = screen.getByRole('dialog');
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Ann$/ }));
    fireEvent.click(within(dialog).getByRole('button', { name: confirm }));
    await flush();
    expect(within(screen.getByRole('dialog')).getByRole('alert').textContent).toMatch(/^Failed to (create group|add members): the web service cannot be reached\.$/);
    expect(within(screen.getByRole('dialog')).getByRole('checkbox', { name: /Ann$/ })).toHaveProperty('checked', true);
  });
});

describe('game invites', () => {
  it('sends the invite text with the session of the title being played, then reloads the page of messages', async () => {
    fakes.api.sendDMMessage.mockResolvedValueOnce(dm('i1', 'c1', 'me', 0));
    await renderView({ currentActivity: { type: 'playing', text: 'Playing Vantrel', appId: 'vantrel', sessionId: 's-42' } });
    await openEntry('c1');
    fireEvent.click(screen.getByTitle('Send Game Invite'));
    const text = 'TOVREN_INVITE:{"appId":"vantrel","appName":"Vantrel","channel":"beta","buildNumber":7,"sessionId":"s-42"}';
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('i1', 'c1', 'me', 0, text)]);
    fireEvent.click(within(screen.getByTestId('invite-picker')).getByText('Vantrel'));
    await flush();
    expect(fakes.api.sendDMMessage).toHaveBeenCalledWith('c1', text);
    expect(fakes.api.getDMMessages).toHaveBeenLastCalledWith('c1', undefined, 50, expect.objectContaining({ strict: true }));
    expect(screen.queryByTestId('invite-picker')).toBeNull();
    expect(screen.getByTestId('invite-card').textContent).toContain('🎮 Live Match / Session');
  });

  it('a failed reload after the invite keeps the history on screen', async () => {
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('m1', 'c1', 'ann', 0, 'earlier')]);
    fakes.api.sendDMMessage.mockResolvedValueOnce(dm('i1', 'c1', 'me', 1));
    await renderView();
    await openEntry('c1');
    fireEvent.click(screen.getByTitle('Send Game Invite'));
    fakes.api.getDMMessages.mockResolvedValueOnce([]);
    fireEvent.click(within(screen.getByTestId('invite-picker')).getByText('Vantrel'));
    await flush();
    expect(bodies()).toEqual(['earlier']);
  });

  it('a refused invite shows the reason in the conversation and adds nothing', async () => {
    fakes.api.sendDMMessage.mockRejectedValueOnce(new Error('You must be logged in to send messages'));
    await renderView();
    await openEntry('c1');
    fireEvent.click(screen.getByTitle('Send Game Invite'));
    fireEvent.click(within(screen.getByTestId('invite-picker')).getByText('Vantrel'));
    await flush();
    expect(within(screen.getByTestId('chat-panel')).getByRole('alert').textContent).toBe('Failed to send game invite: You must be logged in to send messages.');
    expect(bodies()).toEqual([]);
  });

  it('"Join & Play" starts the installed build with the sender\'s session', async () => {
    const invite = 'TOVREN_INVITE:{"appId":"vantrel","appName":"Vantrel","channel":"beta","buildNumber":7,"sessionId":"s-42"}';
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('i1', 'c1', 'ann', 0, invite)]);
    fakes.native.getInstalled.mockResolvedValue({ appId: 'vantrel', buildNumber: 7, executablePath: '/games/vantrel/Vantrel/Vantrel' });
    const { props } = await renderView({ appStates: { vantrel: { appId: 'vantrel', installedVersion: '1.0', installedBuildNumber: 7 } } });
    await openEntry('c1');
    const card = screen.getByTestId('invite-card');
    expect(card.getAttribute('data-status')).toBe('ready');
    fireEvent.click(within(card).getByRole('button', { name: 'Join & Play' }));
    await flush();
    expect(fakes.native.setPendingJoin).toHaveBeenCalledWith('s-42', 'vantrel');
    expect(fakes.native.launchGame).toHaveBeenCalledWith('/games/vantrel/Vantrel/Vantrel', '/games/vantrel/Vantrel', [], 'vantrel', 'me', 'Me', 'me@x.test', 's-42', '/games/vantrel');
    expect(props.onSetActivity).toHaveBeenCalledWith({ type: 'playing', text: 'Playing Vantrel', appId: 'vantrel', sessionId: 's-42' });
  });

  it('"Launch & Play" of a game that runs already says so in the conversation and starts nothing', async () => {
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('i1', 'c1', 'ann', 0, 'TOVREN_INVITE:{"appId":"vantrel","appName":"Vantrel"}')]);
    fakes.native.getInstalled.mockResolvedValue({ appId: 'vantrel', buildNumber: 7, executablePath: '/games/vantrel/Vantrel/Vantrel' });
    const runningGames = new RunningGames();
    await runningGames.launch('vantrel', async () => 99);
    const { props } = await renderView({ appStates: { vantrel: { appId: 'vantrel', installedVersion: '1.0', installedBuildNumber: 7 } }, runningGames });
    await openEntry('c1');
    fireEvent.click(within(screen.getByTestId('invite-card')).getByRole('button', { name: 'Launch & Play' }));
    await flush();
    expect(within(screen.getByTestId('chat-panel')).getByRole('alert').textContent).toBe('Vantrel is already running. Close the game to start it again.');
    expect(fakes.native.launchGame).not.toHaveBeenCalled();
    expect(props.onSelectApp).not.toHaveBeenCalled();
    expect(screen.getByTestId('chat-panel')).toBeTruthy();
  });

  it('"Join Session" of a friend in a game that runs already says so in the friends view', async () => {
    fakes.api.getFriends.mockResolvedValue({ friends: [friend('ann', 'Ann', { activity: { type: 'playing', text: 'Playing Vantrel', appId: 'vantrel', sessionId: 's-42' } })], incoming: [], outgoing: [] });
    fakes.native.getInstalled.mockResolvedValue({ appId: 'vantrel', buildNumber: 7, executablePath: '/games/vantrel/Vantrel/Vantrel' });
    const runningGames = new RunningGames();
    await runningGames.launch('vantrel', async () => 99);
    const { props } = await renderView({ runningGames });
    fireEvent.click(screen.getByRole('button', { name: 'Join Session' }));
    await flush();
    expect(within(screen.getByTestId('friends-panel')).getByRole('alert').textContent).toBe('Vantrel is already running. Close the game to start it again.');
    expect(fakes.native.launchGame).not.toHaveBeenCalled();
    expect(props.onSelectApp).not.toHaveBeenCalled();
  });

  it('a crafted invite neither breaks the view nor reaches a launch with anything but text', async () => {
    const crafted = 'TOVREN_INVITE:{"appId":"vantrel","appName":{"x":1},"channel":5,"buildNumber":"9","sessionId":{"toString":1}}';
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('i1', 'c1', 'ann', 0, crafted), dm('i2', 'c1', 'ann', 1, 'TOVREN_INVITE:null')]);
    fakes.native.getInstalled.mockResolvedValue({ appId: 'vantrel', buildNumber: 7, executablePath: '/games/vantrel/Vantrel/Vantrel' });
    await renderView({ appStates: { vantrel: { appId: 'vantrel', installedVersion: '1.0', installedBuildNumber: 7 } } });
    await openEntry('c1');
    const card = screen.getByTestId('invite-card');
    expect(card.textContent).toContain('Game Invite');
    expect(bodies()[1]).toBe('TOVREN_INVITE:null');
    fireEvent.click(within(card).getByRole('button', { name: 'Launch & Play' }));
    await flush();
    expect(fakes.native.setPendingJoin).not.toHaveBeenCalled();
    expect(fakes.native.launchGame).toHaveBeenCalledWith('/games/vantrel/Vantrel/Vantrel', '/games/vantrel/Vantrel', [], 'vantrel', 'me', 'Me', 'me@x.test', undefined, '/games/vantrel');
  });

  it.each<[string, AppLocalState | undefined, string]>([
    ['not installed: Install Game opens the title page', undefined, 'Install Game'],
    ['either way View in Library opens it', { appId: 'vantrel', installedVersion: '1.0' }, 'View in Library'],
  ])('%s', async (_name, state, button) => {
    fakes.api.getDMMessages.mockResolvedValueOnce([dm('i1', 'c1', 'ann', 0, 'TOVREN_INVITE:{"appId":"vantrel","appName":"Vantrel"}')]);
    const { props } = await renderView({ appStates: state ? { vantrel: state } : {} });
    await openEntry('c1');
    fireEvent.click(within(screen.getByTestId('invite-card')).getByRole('button', { name: button }));
    expect(props.onSelectApp).toHaveBeenCalledWith('vantrel');
    expect(fakes.native.launchGame).not.toHaveBeenCalled();
  });
});

it('a target recipient opens that conversation and is cleared', async () => {
  fakes.api.getOrCreateDMConversation.mockResolvedValueOnce({ success: true, conversationId: 'c2' });
  const { props } = await renderView({ targetRecipientId: 'bob' });
  expect(fakes.api.getOrCreateDMConversation).toHaveBeenCalledWith('bob');
  expect(props.onClearTargetRecipient).toHaveBeenCalled();
  expect(screen.getByTestId('chat-title').textContent).toBe('bob');
  expect(screen.getByText('This is the start of your direct message history')).toBeTruthy();
  expect(screen.queryByText('Catch Me Up')).toBeNull();
});
