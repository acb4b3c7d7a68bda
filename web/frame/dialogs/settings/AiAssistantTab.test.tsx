import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { aiService, type AiModelEntry, type AiProvider, type AiSettings } from '../../ai/ai_service';
import { AiAssistantTab } from './AiAssistantTab';
import { deferred } from '../../testing/deferred';

const entry = (provider: AiProvider, id: string, fields: Partial<AiModelEntry> = {}): AiModelEntry => ({
  id,
  name: id.toUpperCase(),
  provider,
  description: `${id} model`,
  isRecommended: false,
  ...fields,
});

const PRESETS: Record<AiProvider, AiModelEntry[]> = {
  gemini: [entry('gemini', 'gemini-flash', { isRecommended: true, contextWindow: '1M' }), entry('gemini', 'gemini-pro')],
  claude: [entry('claude', 'claude-sonnet', { isRecommended: true })],
  openai: [entry('openai', 'gpt-4o'), entry('openai', 'o3-mini')],
};

const BLANK: AiSettings = {
  provider: 'gemini',
  geminiApiKey: '',
  geminiModel: 'gemini-flash',
  claudeApiKey: '',
  claudeModel: 'claude-sonnet',
  openaiApiKey: '',
  openaiModel: 'gpt-4o',
  useCustomModel: false,
  customModelId: '',
  enableContextInjection: true,
  temperature: 0.7,
  customSystemPrompt: '',
};


// The dialog's part: it holds the working copy and re-renders the tab with each change.
function open(initial: Partial<AiSettings> = {}) {
  const changes: AiSettings[] = [];
  let rerenderDialog = () => undefined as void;
  function Dialog() {
    const [working, setWorking] = useState<AiSettings>({ ...BLANK, ...initial });
    const [, setTick] = useState(0);
    rerenderDialog = () => setTick((t) => t + 1);
    return (
      <AiAssistantTab
        working={working}
        onChange={(next) => {
          changes.push(next);
          setWorking(next);
        }}
      />
    );
  }
  render(<Dialog />);
  return { changes, latest: () => changes[changes.length - 1], rerenderDialog: () => act(() => rerenderDialog()) };
}

const keyField = () => screen.getByLabelText(/API Key$/) as HTMLInputElement;
const typeKey = (value: string) => fireEvent.change(keyField(), { target: { value } });
const card = (title: string) => screen.getByRole('button', { name: new RegExp(`^${title}`) });
const modelList = () => screen.getByRole('combobox', { name: '2. Active Model' }) as HTMLSelectElement;
const status = (text: string) => screen.getByText(text);

let testConnection: ReturnType<typeof vi.spyOn>;
let fetchRemoteModels: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  aiService.updateSettings({ ...BLANK });
  vi.spyOn(aiService, 'getCachedOrPresetModels').mockImplementation((provider) => PRESETS[provider]);
  testConnection = vi.spyOn(aiService, 'testConnection');
  fetchRemoteModels = vi.spyOn(aiService, 'fetchRemoteModels');
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('AiAssistantTab providers and keys', () => {
  it('switching provider and back keeps each provider\'s key and model, with a check mark per key', () => {
    const dialog = open();
    typeKey('AIza-first');
    fireEvent.change(modelList(), { target: { value: 'gemini-pro' } });
    fireEvent.click(card('Anthropic Claude'));
    expect(screen.getByText('Anthropic Claude API Key')).toBeTruthy();
    expect(keyField().value).toBe('');
    expect(keyField().placeholder).toBe('sk-ant-...');
    typeKey('sk-ant-second');
    fireEvent.click(card('Google Gemini'));
    expect(keyField().value).toBe('AIza-first');
    expect(modelList().value).toBe('gemini-pro');
    expect(dialog.latest()).toMatchObject({ provider: 'gemini', geminiApiKey: 'AIza-first', geminiModel: 'gemini-pro', claudeApiKey: 'sk-ant-second', claudeModel: 'claude-sonnet' });
    expect(card('Google Gemini').getAttribute('aria-pressed')).toBe('true');
    expect(['gemini', 'claude', 'openai'].map((p) => screen.queryByTestId(`key-set-${p}`) !== null)).toEqual([true, true, false]);
  });

  it.each([
    ['Google Gemini', 'Get Free Gemini Key', 'https://aistudio.google.com/app/apikey'],
    ['Anthropic Claude', 'Get Claude Key', 'https://console.anthropic.com/settings/keys'],
    ['OpenAI ChatGPT', 'Get OpenAI Key', 'https://platform.openai.com/api-keys'],
  ])('%s links to its key page in a new window without a referrer', (title, text, href) => {
    open();
    fireEvent.click(card(title));
    const link = screen.getByRole('link', { name: text });
    expect([link.getAttribute('href'), link.getAttribute('target'), link.getAttribute('rel')]).toEqual([href, '_blank', 'noopener noreferrer']);
  });

  it('the key is masked until revealed, and masked again on the second press', () => {
    open({ geminiApiKey: 'AIza-secret' });
    expect(keyField().type).toBe('password');
    fireEvent.click(screen.getByTitle('Show Key'));
    expect(keyField().type).toBe('text');
    fireEvent.click(screen.getByTitle('Hide Key'));
    expect(keyField().type).toBe('password');
  });

  it('the badge follows the saved settings: a typed and tested key is not enough, saving is', async () => {
    testConnection.mockResolvedValue({ success: true, message: 'Connected successfully to Gemini (gemini-flash)!' });
    const dialog = open();
    expect(screen.getByText('Key Needed')).toBeTruthy();
    typeKey('AIza-new');
    fireEvent.click(screen.getByRole('button', { name: 'Test Key' }));
    await waitFor(() => expect(status('Connected successfully to Gemini (gemini-flash)!')).toBeTruthy());
    expect(screen.getByText('Key Needed')).toBeTruthy();
    aiService.updateSettings(dialog.latest());
    dialog.rerenderDialog();
    expect(screen.getByText('Active & Ready')).toBeTruthy();
  });
});

describe('AiAssistantTab key test', () => {
  it('tests the provider\'s listed model even with a custom model id, and reads "Testing..." meanwhile', async () => {
    const answer = deferred<{ success: boolean; message: string }>();
    testConnection.mockReturnValue(answer.promise);
    open({ provider: 'openai', openaiApiKey: 'sk-live', openaiModel: 'o3-mini', useCustomModel: true, customModelId: 'ft:gpt-4o:studio' });
    fireEvent.click(screen.getByRole('button', { name: 'Test Key' }));
    expect(testConnection).toHaveBeenCalledWith('openai', 'sk-live', 'o3-mini');
    const busy = screen.getByRole('button', { name: 'Testing...' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    await act(async () => answer.resolve({ success: false, message: 'OpenAI API Error: Incorrect API key provided' }));
    const shown = status('OpenAI API Error: Incorrect API key provided');
    expect(shown.className).toContain('text-red-400');
    expect((screen.getByRole('button', { name: 'Test Key' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    ['editing the key', () => typeKey('AIza-changed')],
    ['choosing a provider', () => fireEvent.click(card('OpenAI ChatGPT'))],
  ])('%s clears the result', async (_name, change) => {
    testConnection.mockResolvedValue({ success: true, message: 'Connected successfully to Gemini (gemini-flash)!' });
    open({ geminiApiKey: 'AIza-1' });
    fireEvent.click(screen.getByRole('button', { name: 'Test Key' }));
    await waitFor(() => expect(status('Connected successfully to Gemini (gemini-flash)!').className).toContain('text-emerald-400'));
    change();
    expect(screen.queryByText(/Connected successfully/)).toBeNull();
  });

  it('an answer for a key edited while testing is dropped', async () => {
    const answer = deferred<{ success: boolean; message: string }>();
    testConnection.mockReturnValue(answer.promise);
    open({ geminiApiKey: 'AIza-old' });
    fireEvent.click(screen.getByRole('button', { name: 'Test Key' }));
    typeKey('AIza-new');
    await act(async () => answer.resolve({ success: true, message: 'Connected successfully to Gemini (gemini-flash)!' }));
    expect(screen.queryByText(/Connected successfully/)).toBeNull();
    expect(screen.getByRole('button', { name: 'Test Key' })).toBeTruthy();
  });
});

describe('AiAssistantTab model discovery', () => {
  it('with a blank key asks for one and calls no provider', () => {
    open({ geminiApiKey: '   ' });
    fireEvent.click(screen.getByRole('button', { name: 'Discover Latest Models' }));
    expect(status('Enter an API key above first to query available models.').className).toContain('text-red-400');
    expect(fetchRemoteModels).not.toHaveBeenCalled();
  });

  it('replaces the list and selects the recommended entry when the current model is not offered', async () => {
    const answer = deferred<AiModelEntry[]>();
    fetchRemoteModels.mockReturnValue(answer.promise);
    const dialog = open({ provider: 'claude', claudeApiKey: ' sk-ant-1 ', claudeModel: 'claude-old' });
    fireEvent.click(screen.getByRole('button', { name: 'Discover Latest Models' }));
    expect(fetchRemoteModels).toHaveBeenCalledWith('claude', ' sk-ant-1 ');
    expect((screen.getByRole('button', { name: 'Fetching Models...' }) as HTMLButtonElement).disabled).toBe(true);
    typeKey(' sk-ant-1 x');
    await act(async () =>
      answer.resolve([entry('claude', 'claude-haiku'), entry('claude', 'claude-opus', { isRecommended: true, contextWindow: '200K', name: 'Claude Opus', description: 'Deep' })]),
    );
    expect(status('Successfully discovered 2 models for CLAUDE!').className).toContain('text-emerald-400');
    expect(Array.from(modelList().options).map((o) => o.textContent)).toEqual(['CLAUDE-HAIKU — claude-haiku model', 'Claude Opus ★ (Recommended) [200K] — Deep']);
    expect(dialog.latest()).toMatchObject({ claudeModel: 'claude-opus', claudeApiKey: ' sk-ant-1 x' });
    expect(modelList().value).toBe('claude-opus');
    expect(screen.getByRole('button', { name: 'Discover Latest Models' })).toBeTruthy();
  });

  it('keeps the current model when the answer offers it', async () => {
    fetchRemoteModels.mockResolvedValue([entry('gemini', 'gemini-new', { isRecommended: true }), entry('gemini', 'gemini-flash')]);
    const dialog = open({ geminiApiKey: 'AIza-1' });
    fireEvent.click(screen.getByRole('button', { name: 'Discover Latest Models' }));
    await waitFor(() => expect(status('Successfully discovered 2 models for GEMINI!')).toBeTruthy());
    expect(dialog.changes).toEqual([]);
    expect(modelList().value).toBe('gemini-flash');
  });

  it.each([
    ['an error', new Error('API key not valid. Please pass a valid API key.'), 'Fetch failed: API key not valid. Please pass a valid API key.'],
    ['a text', 'HTTP 429 Too Many Requests', 'Fetch failed: HTTP 429 Too Many Requests'],
  ])('a failure with %s is shown; the list and the selection stay', async (_name, failure, shown) => {
    fetchRemoteModels.mockRejectedValue(failure);
    const dialog = open({ geminiApiKey: 'AIza-1', geminiModel: 'gemini-pro' });
    fireEvent.click(screen.getByRole('button', { name: 'Discover Latest Models' }));
    await waitFor(() => expect(status(shown).className).toContain('text-red-400'));
    expect(Array.from(modelList().options).map((o) => o.value)).toEqual(['gemini-flash', 'gemini-pro']);
    expect(modelList().value).toBe('gemini-pro');
    expect(dialog.changes).toEqual([]);
  });

  it('choosing another provider reloads its list and clears the message; a late answer for the old one is dropped', async () => {
    const answer = deferred<AiModelEntry[]>();
    fetchRemoteModels.mockResolvedValueOnce([entry('gemini', 'gemini-x')]).mockReturnValueOnce(answer.promise);
    const dialog = open({ geminiApiKey: 'AIza-1' });
    fireEvent.click(screen.getByRole('button', { name: 'Discover Latest Models' }));
    await waitFor(() => expect(status('Successfully discovered 1 models for GEMINI!')).toBeTruthy());
    fireEvent.click(screen.getByRole('button', { name: 'Discover Latest Models' }));
    fireEvent.click(card('OpenAI ChatGPT'));
    expect(screen.queryByText(/Successfully discovered/)).toBeNull();
    expect(Array.from(modelList().options).map((o) => o.value)).toEqual(['gpt-4o', 'o3-mini']);
    await act(async () => answer.resolve([entry('gemini', 'gemini-y')]));
    expect(Array.from(modelList().options).map((o) => o.value)).toEqual(['gpt-4o', 'o3-mini']);
    expect(screen.queryByText(/Successfully discovered/)).toBeNull();
    expect(dialog.latest()).toMatchObject({ provider: 'openai', geminiModel: 'gemini-x' });
  });
});

describe('AiAssistantTab model and intelligence fields', () => {
  it('a custom model id replaces the list, suggesting the shown models', () => {
    const dialog = open({ provider: 'openai' });
    fireEvent.click(screen.getByRole('checkbox', { name: /Enter custom model ID manually/ }));
    const field = screen.getByRole('combobox', { name: '2. Active Model' }) as HTMLInputElement;
    expect(field.tagName).toBe('INPUT');
    expect(field.placeholder).toBe('e.g. gpt-4o, o3-mini, o3, gpt-4o-mini');
    const suggestions = document.getElementById(field.getAttribute('list') ?? '') as HTMLDataListElement;
    expect(Array.from(suggestions.options).map((o) => [o.value, o.textContent])).toEqual([
      ['gpt-4o', 'GPT-4O'],
      ['o3-mini', 'O3-MINI'],
    ]);
    expect(screen.getByText('Type or paste any model ID supported by your OPENAI account (e.g. preview variants, thinking models, or fine-tunes).')).toBeTruthy();
    fireEvent.change(field, { target: { value: 'o4-preview' } });
    expect(dialog.latest()).toMatchObject({ useCustomModel: true, customModelId: 'o4-preview', openaiModel: 'gpt-4o' });
  });

  it.each([
    ['0.3', 'Deterministic / Code', 0.3],
    ['0.35', 'Balanced', 0.35],
    ['0.75', 'Creative', 0.75],
  ])('temperature %s reads %s', (value, label, stored) => {
    const dialog = open();
    fireEvent.change(screen.getByLabelText('Response Temperature'), { target: { value } });
    expect(screen.getByText(`${stored.toFixed(2)} (${label})`)).toBeTruthy();
    expect(dialog.latest().temperature).toBe(stored);
  });

  it('context injection and directives edit the working copy only', () => {
    const updateSettings = vi.spyOn(aiService, 'updateSettings');
    const dialog = open();
    fireEvent.click(screen.getByRole('checkbox', { name: /Auto-Inject Live Game & Source Control Context/ }));
    fireEvent.change(screen.getByLabelText('Custom Studio Directives (Optional)'), { target: { value: 'Answer in C++.' } });
    expect(dialog.latest()).toMatchObject({ enableContextInjection: false, customSystemPrompt: 'Answer in C++.' });
    expect(updateSettings).not.toHaveBeenCalled();
  });
});
