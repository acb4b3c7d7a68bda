import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CurrentUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';

const mocks = vi.hoisted(() => ({
  submitFeedback: vi.fn(),
  isConfigured: vi.fn(),
  streamChat: vi.fn(),
}));

vi.mock('../api/client', () => ({ apiClient: { submitFeedback: mocks.submitFeedback } }));
vi.mock('../ai/ai_service', () => ({ aiService: { isConfigured: mocks.isConfigured, streamChat: mocks.streamChat } }));

const { FeedbackModal } = await import('./FeedbackModal');

const apps = [
  { id: 'vantrel', name: 'Vantrel' },
  { id: 'orbit', name: 'Orbit Run' },
] as CatalogApp[];
const user = { id: 'u1', displayName: 'Pat', email: 'pat@x.test' } as CurrentUser;

function open(props: { apps?: CatalogApp[]; defaultAppId?: string | null; currentUser?: CurrentUser | null } = {}) {
  const onClose = vi.fn();
  const onSubmitted = vi.fn();
  const list = props.apps ?? apps;
  const element = (defaultAppId: string | null | undefined, appList: CatalogApp[]) => (
    <FeedbackModal isOpen onClose={onClose} apps={appList} defaultAppId={defaultAppId} currentUser={props.currentUser === undefined ? user : props.currentUser} onSubmitted={onSubmitted} />
  );
  const view = render(element(props.defaultAppId, list));
  return { onClose, onSubmitted, rerender: (defaultAppId: string | null | undefined, appList = list) => view.rerender(element(defaultAppId, appList)) };
}

const target = () => screen.getByLabelText('Game / Project') as HTMLSelectElement;
const titleField = () => screen.getByLabelText('Subject / Summary', { exact: false }) as HTMLInputElement;
const contentField = () => screen.getByLabelText('Detailed Feedback', { exact: false }) as HTMLTextAreaElement;
const submitButton = () => screen.getByRole('button', { name: /Submit Private Feedback|Sending/ }) as HTMLButtonElement;
const polishButton = () => screen.queryByRole('button', { name: /AI Polish Report|Polishing/ }) as HTMLButtonElement | null;

function fill(title: string, content: string) {
  fireEvent.change(titleField(), { target: { value: title } });
  fireEvent.change(contentField(), { target: { value: content } });
}

function submit() {
  fireEvent.submit(submitButton().closest('form')!);
}

// A stream that hands the given pieces to the dialog and then completes.
function answer(...pieces: string[]) {
  mocks.streamChat.mockImplementation(async ({ onChunk }: { onChunk: (piece: string) => void }) => {
    pieces.forEach((piece) => onChunk(piece));
  });
}

beforeEach(() => {
  vi.clearAllMocks();
  mocks.isConfigured.mockReturnValue(true);
});

afterEach(cleanup);

describe('FeedbackModal target', () => {
  it.each([
    ['the selected title', 'orbit', apps, 'orbit'],
    ['the first app without a selection', null, apps, 'vantrel'],
    ['general with an empty catalogue', null, [], 'general'],
  ])('starts at %s', (_name, defaultAppId, list, value) => {
    open({ defaultAppId, apps: list });
    expect(target().value).toBe(value);
  });

  it('lists the general option first and one option per app', () => {
    open();
    expect(Array.from(target().options).map((option) => option.textContent)).toEqual(['🌐 General Launcher / Studio Feedback', '🎮 Vantrel', '🎮 Orbit Run']);
  });

  it('follows a new selected title', () => {
    const dialog = open({ defaultAppId: 'vantrel' });
    dialog.rerender('orbit');
    expect(target().value).toBe('orbit');
  });
});

describe('FeedbackModal submission', () => {
  it('sends the trimmed report and shows the transmitted view', async () => {
    mocks.submitFeedback.mockResolvedValue({ success: true });
    const dialog = open({ defaultAppId: 'orbit' });
    fireEvent.click(screen.getByRole('button', { name: 'Bug Report' }));
    fill('  Disc glitch  ', '\n  Disc falls through the floor  \n');
    submit();
    await screen.findByText('Feedback Transmitted!');
    expect(mocks.submitFeedback).toHaveBeenCalledWith({ appId: 'orbit', category: 'bug', title: 'Disc glitch', content: 'Disc falls through the floor' });
    expect(dialog.onSubmitted).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(dialog.onClose).toHaveBeenCalledTimes(1);
    expect(titleField().value).toBe('');
    expect(contentField().value).toBe('');
  });

  it('sends a null appId for the general option', async () => {
    mocks.submitFeedback.mockResolvedValue({});
    open();
    fireEvent.change(target(), { target: { value: 'general' } });
    fill('Tray menu', 'Add a quit entry please');
    submit();
    await screen.findByText('Feedback Transmitted!');
    expect(mocks.submitFeedback).toHaveBeenCalledWith({ appId: null, category: 'feature', title: 'Tray menu', content: 'Add a quit entry please' });
  });

  it('refuses a two-character title with ten characters of content', () => {
    open();
    fill('Hi', '0123456789');
    expect(submitButton().disabled).toBe(false);
    submit();
    expect(screen.getByRole('alert').textContent).toBe('Please provide a title with at least 3 characters.');
    expect(mocks.submitFeedback).not.toHaveBeenCalled();
  });

  it.each([
    ['nine characters of content', 'Crash', '012345678'],
    ['a blank title', '   ', '0123456789'],
  ])('keeps the submit button disabled with %s and sends nothing', (_name, title, content) => {
    open();
    fill(title, content);
    expect(submitButton().disabled).toBe(true);
    submit();
    expect(mocks.submitFeedback).not.toHaveBeenCalled();
  });

  it('counts the content as typed', () => {
    open();
    expect(screen.getByText('0 / 5000')).not.toBeNull();
    fireEvent.change(contentField(), { target: { value: '  abc  ' } });
    expect(screen.getByText('7 / 5000')).not.toBeNull();
  });

  it.each([
    ['the client text', new Error('You must be logged in to submit feedback'), 'You must be logged in to submit feedback'],
    ['the fallback', new Error(''), 'Failed to submit feedback. Please try again.'],
  ])('a refused submission shows %s and keeps what was typed', async (_name, failure, shown) => {
    mocks.submitFeedback.mockRejectedValue(failure);
    const dialog = open();
    fill('Disc glitch', 'Disc falls through the floor');
    submit();
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(shown));
    expect(titleField().value).toBe('Disc glitch');
    expect(contentField().value).toBe('Disc falls through the floor');
    expect(submitButton().disabled).toBe(false);
    expect(dialog.onSubmitted).not.toHaveBeenCalled();
  });

  it('reads "Sending..." and stays disabled while the request runs', async () => {
    let finish: (value: unknown) => void = () => undefined;
    mocks.submitFeedback.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    open();
    fill('Disc glitch', 'Disc falls through the floor');
    submit();
    expect(submitButton().textContent).toBe('Sending...');
    expect(submitButton().disabled).toBe(true);
    await act(async () => finish({}));
    expect(screen.getByText('Feedback Transmitted!')).not.toBeNull();
  });

  it.each([
    [user, 'Pat'],
    [null, 'Playtester'],
  ])('names the sender', (currentUser, name) => {
    open({ currentUser });
    expect(screen.getByText(/Submitting as/).textContent).toBe(`Submitting as ${name}`);
  });

  it('Cancel empties the form and closes', () => {
    const dialog = open();
    fill('Disc glitch', 'Disc falls through the floor');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(dialog.onClose).toHaveBeenCalledTimes(1);
    expect(titleField().value).toBe('');
    expect(contentField().value).toBe('');
  });
});

describe('FeedbackModal polish', () => {
  it.each([
    ['12345', false],
    ['   12345   ', false],
    ['123456', true],
  ])('with content %j the button is shown: %s', (content, shown) => {
    open();
    fireEvent.change(contentField(), { target: { value: content } });
    expect(polishButton() !== null).toBe(shown);
  });

  it('without an AI key shows the configuration message and sends nothing', () => {
    mocks.isConfigured.mockReturnValue(false);
    open();
    fill('', 'the disc falls through');
    fireEvent.click(polishButton()!);
    expect(screen.getByRole('alert').textContent).toBe('Please configure your AI API key in Settings -> AI Assistant first.');
    expect(mocks.streamChat).not.toHaveBeenCalled();
    expect(contentField().value).toBe('the disc falls through');
  });

  it('asks with one user message built from the category, the title and the content', async () => {
    answer('Tidy');
    open({ defaultAppId: 'orbit' });
    fireEvent.click(screen.getByRole('button', { name: 'Balance & Tuning' }));
    fill('', 'too hard\nboss 2');
    fireEvent.click(polishButton()!);
    await waitFor(() => expect(contentField().value).toBe('Tidy'));
    const { messages } = mocks.streamChat.mock.calls[0][0] as { messages: { id: string; role: string; timestamp: string; content: string }[] };
    expect(messages).toHaveLength(1);
    expect(messages[0]).toMatchObject({ id: 'enhance-prompt', role: 'user' });
    expect(new Date(messages[0].timestamp).toISOString()).toBe(messages[0].timestamp);
    expect(messages[0].content.startsWith('Reformat and polish this playtester balance feedback for "Orbit Run".')).toBe(true);
    expect(messages[0].content.endsWith('Here is the raw feedback:\n"too hard\nboss 2"')).toBe(true);
  });

  it.each([
    ['an empty title takes the first line of the answer', '', 'Boss 2 is too hard'],
    ['a typed title stays', 'My title', 'My title'],
  ])('the answer replaces the content; %s', async (_name, typedTitle, finalTitle) => {
    answer('\n## Boss 2 ', 'is too hard\n- Steps to Reproduce\n', '1. Reach boss 2  ');
    open();
    fill(typedTitle, 'boss two is way too hard');
    fireEvent.click(polishButton()!);
    await waitFor(() => expect(contentField().value).toBe('## Boss 2 is too hard\n- Steps to Reproduce\n1. Reach boss 2'));
    expect(titleField().value).toBe(finalTitle);
  });

  it('cuts a long first line to 80 characters for the title', async () => {
    answer(`# ${'word '.repeat(30)}\nbody`);
    open();
    fill('', 'boss two is way too hard');
    fireEvent.click(polishButton()!);
    await waitFor(() => expect(titleField().value).toBe('word '.repeat(16)));
  });

  it.each([
    ['an empty answer keeps the content', () => answer('  ', '\n'), null],
    ['a provider failure is shown', () => mocks.streamChat.mockRejectedValue(new Error('OpenAI API Error: quota')), 'AI Polish failed: OpenAI API Error: quota'],
    ['a plain rejection is shown as text', () => mocks.streamChat.mockRejectedValue('stream closed'), 'AI Polish failed: stream closed'],
  ])('%s', async (_name, arrange, shown) => {
    arrange();
    open();
    fill('', 'boss two is way too hard');
    fireEvent.click(polishButton()!);
    await waitFor(() => expect(polishButton()!.textContent).toBe('AI Polish Report'));
    expect(contentField().value).toBe('boss two is way too hard');
    expect(titleField().value).toBe('');
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(shown);
  });

  it('reads "Polishing..." and cannot be started twice while it runs', async () => {
    let finish: () => void = () => undefined;
    mocks.streamChat.mockImplementation(({ onChunk }: { onChunk: (piece: string) => void }) => {
      onChunk('Polished report');
      return new Promise<void>((resolve) => (finish = resolve));
    });
    open();
    fill('', 'boss two is way too hard');
    fireEvent.click(polishButton()!);
    expect(polishButton()!.textContent).toBe('Polishing...');
    expect(polishButton()!.disabled).toBe(true);
    fireEvent.click(polishButton()!);
    expect(mocks.streamChat).toHaveBeenCalledTimes(1);
    expect(contentField().value).toBe('boss two is way too hard');
    await act(async () => finish());
    expect(contentField().value).toBe('Polished report');
  });
});
