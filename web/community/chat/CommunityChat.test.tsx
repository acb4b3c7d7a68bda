import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { ChatChannel, CurrentUser, Poll } from '../../frame/api/types';
import { aiService } from '../../frame/ai/ai_service';
import type { UseVoice } from '../../frame/voice/use_voice';
import { fakeUseVoice } from '../../frame/voice/testing/voice_test_fakes';
import { networkFailure } from '../../frame/api/failures';
import { ReplyShapeError } from '../../frame/api/read_reply';
import { UnsentMessageFailure } from '../../frame/api/chat';
import { deferred } from '../../frame/testing/deferred';
import { viewportWrapper } from '../../frame/testing/viewport';
import type { ChatMessage } from './chat_types';

const fakes = vi.hoisted(() => ({
  api: {
    getChatChannels: vi.fn(),
    getChatMembers: vi.fn(),
    getChatMessages: vi.fn(),
    sendChatMessage: vi.fn(),
    keptChatMessages: vi.fn(),
    unsentChatMessages: vi.fn(),
    discardUnsentChatMessage: vi.fn(),
    deleteChatMessage: vi.fn(),
    createChatChannel: vi.fn(),
    getPolls: vi.fn(),
    createPoll: vi.fn(),
    getUserProfile: vi.fn(),
    getFriends: vi.fn(),
  },
  voice: null as unknown as UseVoice,
}));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));
vi.mock('../../frame/voice/use_voice', () => ({ useVoice: () => fakes.voice }));

const { CommunityChat } = await import('./CommunityChat');

const SERVER = Date.parse('2026-03-03T12:00:00.000Z');
const at = (ms: number) => new Date(SERVER + ms).toISOString();
const TEXT: ChatChannel = { id: 'chan_general', appId: 'vantrel', name: 'general', topic: 'General talk', channelType: 'text', createdAt: at(0) };
const VOICE: ChatChannel = { id: 'chan_voice', appId: 'vantrel', name: 'General Voice', topic: '', channelType: 'voice', createdAt: at(0), activeParticipants: [] };
const msg = (id: string, userId: string, ms: number, content = id): ChatMessage => ({ id, channelId: TEXT.id, appId: 'vantrel', userId, userName: userId, userRole: 'playtester', content, createdAt: at(ms) });
const app = (userAccessLevel = 'playtester') => ({ id: 'vantrel', name: 'Vantrel', userAccessLevel }) as CatalogApp;
const user = (globalRole = 'user', id = 'me'): CurrentUser => ({ id, email: `${id}@x.test`, displayName: `${id}-name`, globalRole, projectAccess: {}, tovrenBucks: 0 }) as CurrentUser;

async function flush() {
  for (let i = 0; i < 8; i += 1) await act(async () => undefined);
}
async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  await flush();
}

async function renderChat(props: { app?: CatalogApp; currentUser?: CurrentUser | null } = {}) {
  const onOpenDM = vi.fn();
  const view = render(<CommunityChat app={props.app ?? app()} currentUser={props.currentUser === undefined ? user() : props.currentUser} onOpenDM={onOpenDM} onUpdateCurrentUser={vi.fn()} onOpenAiAssistant={vi.fn()} />, { wrapper: viewportWrapper() });
  await flush();
  return { ...view, onOpenDM };
}

const bodies = () => screen.queryAllByTestId('message-body').map((node) => node.textContent);
const composer = () => screen.getByLabelText('Message') as HTMLTextAreaElement;
function type(text: string) {
  fireEvent.change(composer(), { target: { value: text } });
}
function pressEnter(shiftKey = false) {
  fireEvent.keyDown(composer(), { key: 'Enter', shiftKey });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(SERVER);
  fakes.api.getChatChannels.mockReset().mockResolvedValue([TEXT, VOICE]);
  fakes.api.getChatMembers.mockReset().mockResolvedValue([]);
  fakes.api.getChatMessages.mockReset().mockResolvedValue([]);
  fakes.api.sendChatMessage.mockReset();
  fakes.api.keptChatMessages.mockReset().mockReturnValue([]);
  fakes.api.unsentChatMessages.mockReset().mockReturnValue([]);
  fakes.api.discardUnsentChatMessage.mockReset();
  fakes.api.deleteChatMessage.mockReset().mockResolvedValue(undefined);
  fakes.api.createChatChannel.mockReset();
  fakes.api.getPolls.mockReset().mockResolvedValue([]);
  fakes.api.createPoll.mockReset();
  fakes.api.getUserProfile.mockReset().mockResolvedValue(null);
  fakes.api.getFriends.mockReset().mockResolvedValue(null);
  fakes.voice = fakeUseVoice();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the message stream', () => {
  it('never takes the page\'s clock as the cursor, so an earlier message of someone else still arrives', async () => {
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, 'first')]);
    await renderChat();
    expect(bodies()).toEqual(['first']);

    // The page's clock runs an hour ahead of the web API's.
    vi.setSystemTime(SERVER + 3_600_000);
    let answer: (message: ChatMessage) => void = () => undefined;
    fakes.api.sendChatMessage.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    type('  hello  ');
    pressEnter();
    await flush();
    expect(fakes.api.sendChatMessage).toHaveBeenCalledWith(TEXT.id, 'vantrel', 'hello', null);
    expect(composer().value).toBe('');
    expect(screen.getByText('Sending...')).toBeTruthy();
    await act(async () => answer(msg('m2', 'me', 10_000, 'hello')));
    await flush();
    expect(screen.queryByText('Sending...')).toBeNull();

    // Carol wrote before the server stamped our message; the poll still asks from the last
    // fetched record, and our own message coming back again is not shown twice.
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m3', 'carol', 5_000, 'from carol'), msg('m2', 'me', 10_000, 'hello')]);
    await advance(2_500);
    expect(bodies()).toEqual(['first', 'hello', 'from carol']);
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m2', 'me', 10_000, 'hello')]);
    await advance(2_500);
    await advance(2_500);
    expect(bodies()).toEqual(['first', 'hello', 'from carol']);
    expect(fakes.api.getChatMessages.mock.calls.map((call) => call[1])).toEqual([undefined, at(0), at(5_000), at(5_000)]);
  });

  it('shows outside text literally and runs nothing', async () => {
    const hostile = '<img src=x onerror="window.__chatPwned=1"> ```<script>window.__chatPwned=2</script>``` `<b>x</b>`';
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, hostile)]);
    const { container } = await renderChat();
    const body = screen.getByTestId('message-body');
    expect(body.textContent).toBe('<img src=x onerror="window.__chatPwned=1"> <script>window.__chatPwned=2</script> <b>x</b>');
    expect(body.querySelector('img, script, b')).toBeNull();
    expect(container.querySelector('img[src="x"]')).toBeNull();
    expect((window as { __chatPwned?: number }).__chatPwned).toBeUndefined();
  });

  it('groups one author\'s messages within five minutes', async () => {
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('a', 'bob', 0), msg('b', 'bob', 299_999), msg('c', 'bob', 599_999), msg('d', 'ann', 600_000)]);
    await renderChat();
    const headed = screen.getAllByTestId('chat-message').map((node) => within(node).queryAllByTitle(/^View .*'s profile$/).length > 0);
    expect(headed).toEqual([true, false, true, true]);
  });

  it('a message the service did not take keeps its text and place, says why, and goes again on Retry', async () => {
    const kept = { ...msg('local_msg_k1', 'me', 0, 'lost words'), channelId: TEXT.id };
    fakes.api.sendChatMessage.mockRejectedValueOnce(new UnsentMessageFailure(kept, networkFailure(new TypeError('Failed to fetch'))));
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, 'before')]);
    await renderChat();
    type('lost words');
    pressEnter();
    await flush();
    expect(bodies()).toEqual(['before', 'lost words']);
    expect(screen.getByTestId('send-failure').textContent).toBe('Failed to send: the web service cannot be reached.Retry');
    expect(screen.queryByText('Sending...')).toBeNull();
    expect(fakes.api.sendChatMessage).toHaveBeenCalledTimes(1);

    // Again, as the copy kept on this machine: the confirmed message takes its place.
    let answer: (message: ChatMessage) => void = () => undefined;
    fakes.api.sendChatMessage.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    fireEvent.click(screen.getByTitle('Send this message again'));
    await flush();
    expect(fakes.api.sendChatMessage).toHaveBeenLastCalledWith(TEXT.id, 'vantrel', 'lost words', 'local_msg_k1');
    expect(screen.getByText('Sending...')).toBeTruthy();
    expect(screen.queryByTestId('send-failure')).toBeNull();
    await act(async () => answer(msg('m2', 'me', 1_000, 'lost words')));
    await flush();
    expect(bodies()).toEqual(['before', 'lost words']);
    expect(screen.queryByTestId('send-failure')).toBeNull();
    expect(screen.getAllByTestId('chat-message').map((row) => row.getAttribute('data-message-id'))).toEqual(['m1', 'm2']);
  });

  it('a message that could not be sent comes back marked when the channel opens again, and its deletion only forgets the copy', async () => {
    fakes.api.unsentChatMessages.mockReturnValue([{ ...msg('local_msg_k2', 'me', 500, 'kept text'), channelId: TEXT.id }]);
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, 'before')]);
    await renderChat();
    expect(bodies()).toEqual(['before', 'kept text']);
    expect(screen.getByTestId('send-failure').textContent).toBe('Failed to sendRetry');
    fireEvent.click(within(screen.getAllByTestId('chat-message')[1]).getByTitle('Delete message'));
    expect(bodies()).toEqual(['before']);
    expect(fakes.api.discardUnsentChatMessage).toHaveBeenCalledWith(TEXT.id, 'local_msg_k2');
    expect(fakes.api.deleteChatMessage).not.toHaveBeenCalled();
  });

  it.each<[string, (page: ReturnType<typeof deferred<ChatMessage[]>>, sent: ChatMessage) => ChatMessage[]]>([
    ['a page that does not hold it yet', () => [msg('m1', 'bob', 0, 'older')]],
    ['a page that already holds it', (_page, sent) => [msg('m1', 'bob', 0, 'older'), sent]],
  ])('a message sent while the first page loads is not wiped by %s', async (_name, pageOf) => {
    const page = deferred<ChatMessage[]>();
    fakes.api.getChatMessages.mockReturnValueOnce(page.promise);
    const sent = msg('m9', 'me', 9_000, 'early bird');
    fakes.api.sendChatMessage.mockResolvedValueOnce(sent);
    await renderChat();
    type('early bird');
    pressEnter();
    await flush();
    expect(bodies()).toEqual(['early bird']);
    await act(async () => page.resolve(pageOf(page, sent)));
    await flush();
    expect(bodies()).toEqual(['older', 'early bird']);
  });

  it('a channel whose first page is on its way shows it loading, not as an empty channel', async () => {
    const page = deferred<ChatMessage[]>();
    fakes.api.getChatMessages.mockReturnValueOnce(page.promise);
    await renderChat();
    expect(screen.getByText('Loading #general channel...')).toBeTruthy();
    expect(screen.queryByText('Welcome to #general!')).toBeNull();
    await act(async () => page.resolve([]));
    await flush();
    expect(screen.getByText('Welcome to #general!')).toBeTruthy();
    expect(screen.queryByText('Loading #general channel...')).toBeNull();
  });

  it('a first page that fails shows why, with the copy kept on this machine, and loads on Try again', async () => {
    fakes.api.getChatMessages.mockRejectedValueOnce(networkFailure(new TypeError('Failed to fetch')));
    await renderChat();
    expect(screen.getByTestId('load-failure').textContent).toContain('The messages of #general could not be loaded: the web service cannot be reached.');
    expect(screen.queryByText('Welcome to #general!')).toBeNull();
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, 'back')]);
    fireEvent.click(screen.getByText('Try again'));
    await flush();
    expect(bodies()).toEqual(['back']);
    expect(screen.queryByTestId('load-failure')).toBeNull();
  });

  it('a first page whose reply cannot be read shows why, never the empty channel\'s welcome, and loads on Try again', async () => {
    fakes.api.getChatMessages.mockRejectedValueOnce(new ReplyShapeError("The web API's reply holds no readable messages."));
    await renderChat();
    expect(screen.getByTestId('load-failure').textContent).toContain("The messages of #general could not be loaded: The web API's reply holds no readable messages.");
    expect(screen.queryByText('Welcome to #general!')).toBeNull();
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, 'back')]);
    fireEvent.click(screen.getByText('Try again'));
    await flush();
    expect(bodies()).toEqual(['back']);
    expect(screen.queryByTestId('load-failure')).toBeNull();
  });

  it('polls that fail keep the messages shown, are never overlapped by the next, and come less often', async () => {
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, 'kept')]);
    await renderChat();
    const stalled = deferred<ChatMessage[]>();
    fakes.api.getChatMessages.mockReturnValueOnce(stalled.promise);
    await advance(2_500);
    await advance(30_000);
    expect(fakes.api.getChatMessages).toHaveBeenCalledTimes(2);
    await act(async () => stalled.reject(networkFailure(new TypeError('Failed to fetch'))));
    fakes.api.getChatMessages.mockRejectedValue(networkFailure(new TypeError('Failed to fetch')));
    // After the failure 5 s, then 10 s.
    await advance(5_000);
    expect(fakes.api.getChatMessages).toHaveBeenCalledTimes(3);
    await advance(9_999);
    expect(fakes.api.getChatMessages).toHaveBeenCalledTimes(3);
    await advance(1);
    expect(fakes.api.getChatMessages).toHaveBeenCalledTimes(4);
    expect(bodies()).toEqual(['kept']);
    // An outage is the shell's notice to tell, not the channel's.
    expect(screen.queryByTestId('reload-failure')).toBeNull();
  });

  it('a poll whose reply cannot be read keeps the messages shown and says so over them, until a poll can be read', async () => {
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, 'kept')]);
    await renderChat();
    fakes.api.getChatMessages.mockRejectedValueOnce(new ReplyShapeError("The web API's reply holds no readable messages (none of its 2 entries can be read)."));
    await advance(2_500);
    expect(bodies()).toEqual(['kept']);
    expect(screen.getByTestId('reload-failure').textContent).toBe("The messages of #general could not be loaded: The web API's reply holds no readable messages (none of its 2 entries can be read).Retry");
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m2', 'bob', 1_000, 'new')]);
    fireEvent.click(within(screen.getByTestId('reload-failure')).getByRole('button', { name: 'Retry' }));
    await flush();
    expect(bodies()).toEqual(['kept', 'new']);
    expect(screen.queryByTestId('reload-failure')).toBeNull();
  });

  it('Shift+Enter breaks the line; the counter counts the untrimmed text and does not stop it', async () => {
    fakes.api.sendChatMessage.mockImplementation(async (channelId: string, appId: string, content: string) => ({ ...msg('s1', 'me', 1), channelId, appId, content }));
    await renderChat();
    type('x'.repeat(2_001));
    pressEnter(true);
    expect(fakes.api.sendChatMessage).not.toHaveBeenCalled();
    expect(screen.getByTestId('composer-count').textContent).toBe('2001/2000');
    pressEnter();
    await flush();
    expect(fakes.api.sendChatMessage).toHaveBeenCalledWith(TEXT.id, 'vantrel', 'x'.repeat(2_001), null);
  });

  it('a text typed and not sent is still in the composer after a visit to the polls', async () => {
    await renderChat();
    type('half a thought');
    fireEvent.click(screen.getByRole('button', { name: /Polls & Voting/ }));
    await flush();
    expect(screen.queryByLabelText('Message')).toBeNull();
    fireEvent.click(within(screen.getByTestId('text-channels')).getByRole('button', { name: /general/ }));
    await flush();
    expect(composer().value).toBe('half a thought');
    expect(screen.getByTestId('composer-count').textContent).toBe('14/2000');
  });

  it('a title without channels names "general", polls nothing and sends nothing', async () => {
    fakes.api.getChatChannels.mockResolvedValue([]);
    await renderChat();
    expect(screen.getByTestId('chat-channel-name').textContent).toBe('#general');
    expect(screen.getByText('Welcome to #general!')).toBeTruthy();
    type('anyone?');
    pressEnter();
    await advance(5_000);
    expect(fakes.api.getChatMessages).not.toHaveBeenCalled();
    expect(fakes.api.sendChatMessage).not.toHaveBeenCalled();
  });

  it('with only voice channels the first one is opened under its name', async () => {
    fakes.api.getChatChannels.mockResolvedValue([VOICE]);
    fakes.api.getChatMessages.mockResolvedValueOnce([{ ...msg('v1', 'bob', 0, 'said in voice'), channelId: VOICE.id }]);
    await renderChat();
    expect(fakes.api.getChatMessages).toHaveBeenCalledWith(VOICE.id, undefined, expect.objectContaining({ strict: true }));
    expect(screen.getByTestId('chat-channel-name').textContent).toBe('#General Voice');
    expect(bodies()).toEqual(['said in voice']);
    expect(within(screen.getByTestId('text-channels')).queryAllByRole('button')).toHaveLength(0);
  });

  it('signed out: a send carries "unknown" and "You"; no footer, no voice joins, no message buttons', async () => {
    fakes.api.sendChatMessage.mockReturnValueOnce(new Promise(() => undefined));
    fakes.api.getChatMembers.mockResolvedValue([{ id: 'bob', displayName: 'Bob', role: 'developer', isOnline: true }]);
    await renderChat({ currentUser: null });
    type('hi');
    pressEnter();
    await flush();
    const pending = screen.getByTestId('chat-message');
    expect(within(pending).getAllByTitle("View You's profile").length).toBeGreaterThan(0);
    expect(pending.getAttribute('data-message-id')).toMatch(/^temp_\d+$/);
    expect(screen.queryByTestId('chat-footer')).toBeNull();
    fireEvent.click(within(screen.getByTestId('voice-channels')).getByRole('button'));
    expect(fakes.voice.joinChannel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTitle('Show Member List'));
    expect(screen.queryByTitle('Direct message Bob')).toBeNull();
  });
});

describe('what each role sees', () => {
  // global role, title level → create buttons; delete on own / others' messages
  it.each<[string, string, string, boolean, [boolean, boolean]]>([
    ['a playtester', 'playtester', 'playtester', false, [true, false]],
    ['a plain user', 'user', 'playtester', false, [true, false]],
    ['a title developer', 'user', 'developer', true, [true, false]],
    ['a title admin', 'user', 'admin', true, [true, false]],
    ['a global admin', 'admin', 'playtester', true, [true, true]],
  ])('%s', async (_name, globalRole, level, manages, [deletesOwn, deletesOthers]) => {
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('mine', 'me', 0), msg('theirs', 'bob', 1)]);
    await renderChat({ app: app(level), currentUser: user(globalRole) });
    expect(screen.queryByTitle('Create Text Channel') !== null).toBe(manages);
    expect(screen.queryByTitle('Create Voice Channel') !== null).toBe(manages);
    const [own, other] = screen.getAllByTestId('chat-message');
    expect(within(own).queryByTitle('Delete message') !== null).toBe(deletesOwn);
    expect(within(other).queryByTitle('Delete message') !== null).toBe(deletesOthers);
    fireEvent.click(screen.getByText('Polls & Voting'));
    await flush();
    expect(screen.queryByText('Create Poll') !== null).toBe(manages);
    expect(screen.queryByText('Create First Community Poll') !== null).toBe(manages);
  });

  it('a deleted message goes at once and the deletion is sent', async () => {
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('mine', 'me', 0, 'oops')]);
    await renderChat();
    fireEvent.click(screen.getByTitle('Delete message'));
    expect(bodies()).toEqual([]);
    expect(fakes.api.deleteChatMessage).toHaveBeenCalledWith('mine');
  });
});

describe('voice channels', () => {
  it('a signed-in click joins through the voice hook', async () => {
    await renderChat();
    fireEvent.click(within(screen.getByTestId('voice-channels')).getByRole('button'));
    expect(fakes.voice.joinChannel).toHaveBeenCalledWith({ id: VOICE.id, name: 'General Voice' }, { id: 'me', displayName: 'me-name' });
  });

  it.each<[boolean, string, string]>([
    [true, 'Connected', 'me-name (you)'],
    [false, 'Listen Only', 'me-name (you - Listen Only)'],
  ])('connected with a microphone %s: badge %s, own entry %s; a click leaves', async (hasMicrophone, badge, own) => {
    fakes.voice = {
      ...fakes.voice,
      connectionState: 'connected',
      connectedChannel: { id: VOICE.id, name: VOICE.name },
      hasMicrophone,
      isMuted: true,
      participants: [
        { userId: 'me', displayName: 'me-name' },
        { userId: 'bob', displayName: 'Bob', isDeafened: true },
      ],
    };
    await renderChat();
    const row = screen.getByTestId('voice-channel');
    expect(within(row).getByText(badge)).toBeTruthy();
    const entries = within(row).getAllByTestId('voice-participant');
    expect(entries.map((entry) => within(entry).getByTestId('participant-name').textContent)).toEqual([own, 'Bob']);
    expect(within(entries[0]).getByLabelText('Muted')).toBeTruthy();
    expect(within(entries[1]).getByLabelText('Deafened')).toBeTruthy();
    fireEvent.click(within(row).getAllByRole('button')[0]);
    expect(fakes.voice.leaveChannel).toHaveBeenCalled();
    expect(fakes.voice.joinChannel).not.toHaveBeenCalled();
  });

  it('another room shows what the web API last saw, with its count', async () => {
    fakes.api.getChatChannels.mockResolvedValue([TEXT, { ...VOICE, activeParticipants: [{ userId: 'bob', displayName: 'Bob' }, { userId: 'cy', displayName: 'Cy' }] }]);
    await renderChat();
    const row = screen.getByTestId('voice-channel');
    expect(within(row).getByText('2')).toBeTruthy();
    expect(within(row).getAllByTestId('participant-name').map((entry) => entry.textContent)).toEqual(['Bob', 'Cy']);
  });
});

describe('the rest of the chat', () => {
  it('a copy marks only the clicked code block, for two seconds', async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, '```one``` and ```two```')]);
    await renderChat();
    const blocks = screen.getAllByTestId('code-block');
    fireEvent.click(within(blocks[1]).getByTitle('Copy Code'));
    await flush();
    expect(writeText).toHaveBeenCalledWith('two');
    expect(blocks.map((block) => block.getAttribute('data-copied'))).toEqual(['false', 'true']);
    await advance(2_000);
    expect(blocks.map((block) => block.getAttribute('data-copied'))).toEqual(['false', 'false']);
  });

  it('a channel that cannot be created says why inside the dialog and keeps its input', async () => {
    fakes.api.createChatChannel.mockRejectedValueOnce(new Error('Only title managers can create channels'));
    await renderChat({ currentUser: user('admin') });
    fireEvent.click(screen.getByTitle('Create Text Channel'));
    const dialog = screen.getByRole('dialog', { name: 'Create Text Channel' });
    fireEvent.change(within(dialog).getByPlaceholderText('general, patch-notes, memes...'), { target: { value: ' patch-notes ' } });
    fireEvent.change(within(dialog).getByPlaceholderText('What is this channel for?'), { target: { value: '   ' } });
    fireEvent.click(within(dialog).getByText('Create Channel'));
    await flush();
    expect(fakes.api.createChatChannel).toHaveBeenCalledWith('vantrel', 'patch-notes', 'text', undefined);
    expect(within(dialog).getByRole('alert').textContent).toBe('Only title managers can create channels');
    expect((within(dialog).getByPlaceholderText('general, patch-notes, memes...') as HTMLInputElement).value).toBe(' patch-notes ');

    const created: ChatChannel = { id: 'chan_new', appId: 'vantrel', name: 'patch-notes', topic: '', channelType: 'text', createdAt: at(1) };
    fakes.api.createChatChannel.mockResolvedValueOnce(created);
    fireEvent.click(within(dialog).getByText('Create Channel'));
    await flush();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByTestId('chat-channel-name').textContent).toBe('#patch-notes');
    expect(fakes.api.getChatMessages).toHaveBeenLastCalledWith('chan_new', undefined, expect.objectContaining({ strict: true }));
  });

  it('the member list groups roles and messages a member', async () => {
    fakes.api.getChatMembers.mockResolvedValue([
      { id: 'me', displayName: 'me-name', role: 'playtester', isOnline: true },
      { id: 'bob', displayName: 'Bob', role: 'developer', isOnline: true, activity: { type: 'developing', text: 'Editing maps' } },
      { id: 'amy', displayName: 'Amy', role: 'admin', isOnline: false },
    ]);
    const { onOpenDM } = await renderChat();
    fireEvent.click(screen.getByTitle('Show Member List'));
    const list = screen.getByTestId('member-list');
    expect(within(list).getByText('2 Online')).toBeTruthy();
    expect(within(list).getByText('Orvel Management — 1')).toBeTruthy();
    expect(within(list).getByText('🛠️ Editing maps')).toBeTruthy();
    expect(within(list).queryByTitle('Direct message me-name')).toBeNull();
    fireEvent.click(within(list).getByTitle('Direct message Bob'));
    expect(onOpenDM).toHaveBeenCalledWith('bob');
    expect(screen.getByTitle('Hide Member List').textContent).toBe('3 Members');
  });

  it('the channel and member refresh replaces both lists and keeps the open channel', async () => {
    const other: ChatChannel = { ...TEXT, id: 'chan_other', name: 'other' };
    fakes.api.getChatChannels.mockResolvedValueOnce([TEXT, other, VOICE]);
    await renderChat();
    fireEvent.click(screen.getByText('other'));
    await flush();
    fakes.api.getChatChannels.mockResolvedValue([other, TEXT]);
    await advance(6_000);
    expect(within(screen.getByTestId('text-channels')).getAllByRole('button').map((b) => b.textContent)).toEqual(['#other', '#general']);
    expect(screen.getByTestId('chat-channel-name').textContent).toBe('#other');
    expect(screen.queryByTestId('voice-channel')).toBeNull();
  });
});

describe('the channel and member lists when the service fails', () => {
  const down = () => networkFailure(new TypeError('Failed to fetch'));
  const BOB = { id: 'bob', displayName: 'Bob', role: 'developer', isOnline: true };

  it('a failed refresh keeps both lists as they were', async () => {
    const other: ChatChannel = { ...TEXT, id: 'chan_other', name: 'other' };
    fakes.api.getChatChannels.mockResolvedValueOnce([TEXT, other]);
    fakes.api.getChatMembers.mockResolvedValueOnce([BOB]);
    await renderChat();
    fakes.api.getChatChannels.mockRejectedValue(down());
    fakes.api.getChatMembers.mockRejectedValue(down());
    await advance(6_000);
    await advance(12_000);
    expect(within(screen.getByTestId('text-channels')).getAllByRole('button').map((b) => b.textContent)).toEqual(['#general', '#other']);
    expect(screen.getByTitle('Show Member List').textContent).toBe('1 Members');
  });

  it('without the service the built-in channels stand in and the empty member list says why', async () => {
    fakes.api.getChatChannels.mockRejectedValue(down());
    fakes.api.getChatMembers.mockRejectedValue(down());
    await renderChat();
    expect(within(screen.getByTestId('text-channels')).getAllByRole('button').map((b) => b.textContent)).toEqual(['#general']);
    expect(fakes.api.getChatMessages).toHaveBeenCalledWith('chan_vantrel_general', undefined, expect.anything());
    fireEvent.click(screen.getByTitle('Show Member List'));
    const list = screen.getByTestId('member-list');
    expect(within(list).getByTestId('load-failure').textContent).toContain('The members could not be loaded: the web service cannot be reached.');
    fakes.api.getChatChannels.mockResolvedValue([TEXT]);
    fakes.api.getChatMembers.mockResolvedValue([BOB]);
    fireEvent.click(within(list).getByText('Try again'));
    await flush();
    expect(within(screen.getByTestId('member-list')).queryByTestId('load-failure')).toBeNull();
    expect(screen.getByTestId('chat-channel-name').textContent).toBe('#general');
    expect(fakes.api.getChatMessages).toHaveBeenLastCalledWith(TEXT.id, undefined, expect.anything());
  });
});

describe('polls and the recap from the chat', () => {
  // A poll as the client returns it once decoded.
  const poll = (id: string, isClosed: boolean, question: string, totalVotes: number): Poll => ({
    id,
    appId: 'vantrel',
    question,
    options: [{ id: 'o1', text: 'Yes' }],
    votes: { o1: totalVotes },
    totalVotes,
    userVotedOptionIds: [],
    allowMultiple: false,
    isClosed,
    creatorName: 'Dana',
    createdAt: '2026-03-03T12:00:00Z',
  });

  it('counts open polls, shows the first one and takes the user to it', async () => {
    fakes.api.getPolls.mockResolvedValue([poll('p0', true, 'Old?', 9), poll('p1', false, 'Raid Friday?', 1), poll('p2', false, 'Second?', 4)]);
    await renderChat();
    expect(screen.getByTestId('open-poll-count').textContent).toBe('2');
    const banner = screen.getByTestId('poll-banner');
    expect(banner.textContent).toContain('Raid Friday?');
    expect(banner.textContent).toContain('• 1 vote');
    fireEvent.click(within(banner).getByText('Vote Now →'));
    expect(screen.getByTestId('polls-view')).toBeTruthy();
    expect(screen.getByTitle('Show Member List').textContent).toBe('0');
  });

  it('a published poll comes first and opens the polls view', async () => {
    fakes.api.getPolls.mockResolvedValue([poll('p1', false, 'Earlier?', 0)]);
    fakes.api.createPoll.mockResolvedValueOnce(poll('p_new', false, 'Brand new?', 0));
    await renderChat({ app: app('developer') });
    fireEvent.click(screen.getByText('Polls & Voting'));
    fireEvent.click(screen.getByText('Create Poll'));
    const dialog = screen.getByRole('dialog', { name: 'Create Community Poll' });
    fireEvent.change(within(dialog).getByPlaceholderText('e.g. Which boss arena mechanic felt most challenging?'), { target: { value: 'Brand new?' } });
    fireEvent.change(within(dialog).getByPlaceholderText('Option 1'), { target: { value: 'A' } });
    fireEvent.change(within(dialog).getByPlaceholderText('Option 2'), { target: { value: 'B' } });
    fireEvent.submit(within(dialog).getByText('Publish Poll').closest('form')!);
    await flush();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getAllByTestId('poll-card').map((card) => within(card).getByRole('heading').textContent)).toEqual(['Brand new?', 'Earlier?']);
  });

  it('"Catch Me Up" shows only with messages and names the channel', async () => {
    const summarize = vi.spyOn(aiService, 'summarizeChatMessages').mockReturnValue(new Promise(() => undefined));
    await renderChat();
    expect(screen.queryByText('Catch Me Up')).toBeNull();
    cleanup();
    fakes.api.getChatMessages.mockResolvedValueOnce([msg('m1', 'bob', 0, 'hi')]);
    await renderChat();
    fireEvent.click(screen.getByTitle('Summarize recent messages and decisions in this channel with AI'));
    await flush();
    const dialog = screen.getByRole('dialog', { name: 'Catch Me Up' });
    expect(within(dialog).getByTestId('summary-context').textContent).toBe('#general');
    expect(summarize).toHaveBeenCalledWith({ messages: [{ id: 'm1', senderName: 'bob', content: 'hi', createdAt: at(0) }], contextName: '#general', isDirectMessage: false, gameTitle: 'Vantrel' });
  });
});
