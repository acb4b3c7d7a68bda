import { describe, expect, it, vi } from 'vitest';
import { AI_SETTINGS_KEY, type AiSettings } from './ai_settings';
import { AI_MODEL_PRESETS, modelCacheKey } from './ai_presets';
import type { AiChatMessage } from './ai_service';
import { harness, jsonReply, streamedReply, textReply, type SentRequest } from './testing/ai_fakes';

const JSON_TYPE = { 'Content-Type': 'application/json' };
const ANTHROPIC = { 'x-api-key': 'sk-ant-k', 'anthropic-version': '2023-06-01', 'anthropic-dangerous-direct-browser-access': 'true' };
const OPENAI = { Authorization: 'Bearer sk-k' };
const GEMINI = { 'x-goog-api-key': 'AIza-k' };
const KEYS = { geminiApiKey: 'AIza-k', claudeApiKey: 'sk-ant-k', openaiApiKey: 'sk-k' };

const message = (role: string, content: string): AiChatMessage => ({ id: `${role}-${content}`, role: role as AiChatMessage['role'], content, timestamp: '2025-01-01T00:00:00.000Z' });
const conversation = [message('user', 'Hi'), message('system', 'dropped'), message('assistant', 'Hello'), message('user', 'Tether?')];

describe('streamed chat', () => {
  it.each([
    [
      'Gemini with its stored model',
      { provider: 'gemini', geminiModel: 'gemini-2.5-pro' },
      'https://generativelanguage.googleapis.com/v1beta/models/gemini-2.5-pro:streamGenerateContent?alt=sse',
      { ...JSON_TYPE, ...GEMINI },
      (system: string) => ({
        contents: [
          { role: 'user', parts: [{ text: 'Hi' }] },
          { role: 'model', parts: [{ text: 'Hello' }] },
          { role: 'user', parts: [{ text: 'Tether?' }] },
        ],
        systemInstruction: { parts: [{ text: system }] },
        generationConfig: { temperature: 0.4, maxOutputTokens: 4096 },
      }),
    ],
    [
      'Claude with a custom model',
      { provider: 'claude', useCustomModel: true, customModelId: ' claude-opus-x ' },
      'https://api.anthropic.com/v1/messages',
      { ...JSON_TYPE, ...ANTHROPIC },
      (system: string) => ({
        model: 'claude-opus-x',
        max_tokens: 4096,
        system,
        messages: [
          { role: 'user', content: 'Hi' },
          { role: 'assistant', content: 'Hello' },
          { role: 'user', content: 'Tether?' },
        ],
        stream: true,
        temperature: 0.4,
      }),
    ],
    [
      'OpenAI with a chat model',
      { provider: 'openai', openaiModel: 'gpt-4o-mini' },
      'https://api.openai.com/v1/chat/completions',
      { ...JSON_TYPE, ...OPENAI },
      (system: string) => ({
        model: 'gpt-4o-mini',
        messages: [
          { role: 'system', content: system },
          { role: 'user', content: 'Hi' },
          { role: 'assistant', content: 'Hello' },
          { role: 'user', content: 'Tether?' },
        ],
        stream: true,
        temperature: 0.4,
      }),
    ],
    [
      'OpenAI with a reasoning model in capitals, without a temperature',
      { provider: 'openai', useCustomModel: true, customModelId: 'O4-mini' },
      'https://api.openai.com/v1/chat/completions',
      { ...JSON_TYPE, ...OPENAI },
      (system: string) => ({
        model: 'O4-mini',
        messages: [
          { role: 'system', content: system },
          { role: 'user', content: 'Hi' },
          { role: 'assistant', content: 'Hello' },
          { role: 'user', content: 'Tether?' },
        ],
        stream: true,
      }),
    ],
  ] as const)('%s sends the documented request', async (_name, fields, url, headers, body) => {
    const h = harness(() => streamedReply([]));
    h.service.updateSettings({ ...KEYS, temperature: 0.4, ...fields } as Partial<AiSettings>);
    const context = { personaMode: 'player' as const, userName: 'Mira' };
    await h.service.streamChat({ messages: conversation, context, onChunk: () => undefined });
    expect(h.sent).toHaveLength(1);
    const [request] = h.sent;
    expect([request.method, request.url, request.headers]).toEqual(['POST', url, headers]);
    // Compared as text, so the key order counts.
    expect(request.body).toBe(JSON.stringify(body(h.service.buildSystemPrompt(context))));
  });

  it('resolves to the whole reply after handing each piece on', async () => {
    const h = harness(() => streamedReply(['data: {"choices":[{"delta":{"content":"Swing "}}]}\n', 'data: {"choices":[{"delta":{"content":"early."}}]}\n\ndata: [DONE]\n\n']));
    h.service.updateSettings({ provider: 'openai', openaiApiKey: '  sk-k  ' });
    const pieces: string[] = [];
    expect(await h.service.streamChat({ messages: [message('user', 'Tip?')], onChunk: (p) => pieces.push(p) })).toBe('Swing early.');
    expect(pieces).toEqual(['Swing ', 'early.']);
    expect(h.sent[0].headers.Authorization).toBe('Bearer sk-k');
  });

  it('leaves the tool section out when asked to', async () => {
    const h = harness(() => streamedReply([]));
    h.service.updateSettings({ provider: 'claude', claudeApiKey: 'sk-ant-k' });
    await h.service.streamChat({ messages: [], onChunk: () => undefined, includeTools: false });
    expect(JSON.parse(h.sent[0].body!).system).toBe(h.service.buildSystemPrompt(undefined, false));
    expect(h.service.buildSystemPrompt()).toContain('AGENTIC TOOLS');
  });

  it.each([
    ['an empty key', { provider: 'gemini' }, 'GEMINI'],
    ['a key of spaces', { provider: 'claude', claudeApiKey: '   ' }, 'CLAUDE'],
    ['an unknown provider', { provider: 'mistral', geminiApiKey: 'AIza-k' }, 'MISTRAL'],
  ])('refuses to send with %s', async (_name, fields, shown) => {
    const h = harness();
    h.service.updateSettings(fields as Partial<AiSettings>);
    expect(h.service.isConfigured()).toBe(false);
    await expect(h.service.streamChat({ messages: [message('user', 'x')], onChunk: () => undefined })).rejects.toThrow(
      `No API key configured for ${shown}. Please configure it in Launcher Settings -> AI Assistant.`,
    );
    expect(h.sent).toEqual([]);
  });

  it('hands the abort signal to the request and passes the abort on', async () => {
    const abort = new DOMException('The operation was aborted.', 'AbortError');
    const h = harness((request: SentRequest) => (request.signal?.aborted ? Promise.reject(abort) : streamedReply([])));
    h.service.updateSettings({ geminiApiKey: 'AIza-k' });
    const controller = new AbortController();
    controller.abort();
    await expect(h.service.streamChat({ messages: [], onChunk: () => undefined, signal: controller.signal })).rejects.toBe(abort);
    expect(h.sent[0].signal).toBe(controller.signal);
  });

  it('reads the settings once, when the call starts', async () => {
    let release!: (response: Response) => void;
    const h = harness(() => new Promise<Response>((resolve) => (release = resolve)));
    h.service.updateSettings({ geminiApiKey: 'AIza-k', geminiModel: 'gemini-2.0-flash' });
    const call = h.service.streamChat({ messages: [], onChunk: () => undefined });
    h.service.updateSettings({ geminiModel: 'gemini-2.5-pro' });
    release(streamedReply([]));
    await call;
    expect(h.sent[0].url).toContain('/models/gemini-2.0-flash:');
  });
});

describe('model listing', () => {
  const longText = 'x'.repeat(130);
  it.each([
    [
      'Gemini',
      { models: [
        { name: 'models/gemini-2.5-flash', displayName: 'Gemini 2.5 Flash', description: longText, inputTokenLimit: 1048576, supportedGenerationMethods: ['generateContent', 'countTokens'] },
        { name: 'models/embedding-001', displayName: 'Embedding', supportedGenerationMethods: ['embedContent'] },
        { name: 'gemini-exp', description: 'Short', supportedGenerationMethods: ['generateContent'] },
        { name: 'models/gemini-3.0-pro-preview', supportedGenerationMethods: ['generateContent'], inputTokenLimit: 1500 },
      ] },
      'https://generativelanguage.googleapis.com/v1beta/models',
      GEMINI,
      [
        { id: 'gemini-2.5-flash', name: 'Gemini 2.5 Flash', provider: 'gemini', description: `${'x'.repeat(110)}...`, isRecommended: true, contextWindow: '1049K tokens' },
        { id: 'gemini-exp', name: 'gemini-exp', provider: 'gemini', description: 'Short...', isRecommended: false },
        { id: 'gemini-3.0-pro-preview', name: 'gemini-3.0-pro-preview', provider: 'gemini', description: 'Gemini model', isRecommended: true, contextWindow: '2K tokens' },
      ],
    ],
    [
      'OpenAI, chat models only, newest id first',
      { data: [
        { id: 'gpt-4o', owned_by: 'openai' },
        { id: 'dall-e-3', owned_by: 'openai' },
        { id: 'o1' },
        { id: 'GPT-4-legacy', owned_by: 'openai' },
        { id: 'chatgpt-4o-latest', owned_by: 'system' },
        { id: 'whisper-1', owned_by: 'openai' },
        { id: 'o3', owned_by: 'openai' },
      ] },
      'https://api.openai.com/v1/models',
      OPENAI,
      [
        { id: 'o3', name: 'o3', provider: 'openai', description: 'OpenAI model (openai)', isRecommended: true },
        { id: 'o1', name: 'o1', provider: 'openai', description: 'OpenAI model (system)', isRecommended: false },
        { id: 'gpt-4o', name: 'gpt-4o', provider: 'openai', description: 'OpenAI model (openai)', isRecommended: true },
        { id: 'GPT-4-legacy', name: 'GPT-4-legacy', provider: 'openai', description: 'OpenAI model (openai)', isRecommended: false },
        { id: 'chatgpt-4o-latest', name: 'chatgpt-4o-latest', provider: 'openai', description: 'OpenAI model (system)', isRecommended: false },
      ],
    ],
    [
      'Claude',
      { data: [{ id: 'claude-sonnet-4-20250514', display_name: 'Claude Sonnet 4', type: 'model' }, { id: 'claude-3-5-haiku-20241022' }] },
      'https://api.anthropic.com/v1/models',
      ANTHROPIC,
      [
        { id: 'claude-sonnet-4-20250514', name: 'Claude Sonnet 4', provider: 'claude', description: 'Anthropic Claude model', isRecommended: true },
        { id: 'claude-3-5-haiku-20241022', name: 'claude-3-5-haiku-20241022', provider: 'claude', description: 'Anthropic Claude model', isRecommended: false },
      ],
    ],
  ] as const)('%s', async (_name, reply, url, headers, expected) => {
    const h = harness(() => jsonReply(reply));
    const provider = expected[0].provider;
    const models = await h.service.fetchRemoteModels(provider, `  ${KEYS[`${provider}ApiKey` as keyof typeof KEYS]} `);
    expect(models).toEqual(expected);
    expect([h.sent[0].method, h.sent[0].url, h.sent[0].headers]).toEqual(['GET', url, headers]);
    expect(JSON.parse(h.storage.getItem(modelCacheKey(provider))!)).toEqual(expected);
  });

  it('without a key argument uses the provider’s own stored key, never another provider’s', async () => {
    const h = harness(() => jsonReply({ data: [] }));
    h.service.updateSettings({ provider: 'gemini', geminiApiKey: 'AIza-k' });
    await expect(h.service.fetchRemoteModels('openai')).rejects.toThrow('API key required to fetch models for OPENAI');
    expect(h.sent).toEqual([]);
    h.service.updateSettings({ openaiApiKey: 'sk-k' });
    expect(await h.service.fetchRemoteModels('openai')).toEqual([]);
    expect(h.sent[0].headers).toEqual(OPENAI);
    // An empty listing replaces the cache too.
    expect(h.storage.getItem(modelCacheKey('openai'))).toBe('[]');
  });

  it('with an empty key argument does not fall back to the stored key', async () => {
    const h = harness();
    h.service.updateSettings({ claudeApiKey: 'sk-ant-k' });
    await expect(h.service.fetchRemoteModels('claude', ' ')).rejects.toThrow('API key required to fetch models for CLAUDE');
    expect(h.sent).toEqual([]);
  });

  it.each([
    ['the provider message', () => jsonReply({ type: 'error', error: { type: 'authentication_error', message: 'invalid x-api-key' } }, 401, 'Unauthorized'), 'invalid x-api-key'],
    ['the status of a reply that is not JSON', () => textReply('<h1>Forbidden</h1>', 403, 'Forbidden'), 'HTTP 403 Forbidden'],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch')), 'Failed to fetch'],
    ['an OK reply that is not JSON', () => textReply('oops', 200, 'OK'), /JSON/],
  ] as const)('fails with %s, warns and keeps the cache', async (_name, reply, expected) => {
    const h = harness(reply);
    h.storage.setItem(modelCacheKey('claude'), '[{"id":"claude-old","name":"Old","provider":"claude","description":"d"}]');
    await expect(h.service.fetchRemoteModels('claude', 'sk-ant-k')).rejects.toThrow(expected);
    expect(h.logger.warnings.map((w) => w[0])).toEqual(['Failed to fetch live models for claude:']);
    expect(h.service.getCachedOrPresetModels('claude')[0].id).toBe('claude-old');
  });

  it('still returns the list when the cache cannot be written', async () => {
    const h = harness(() => jsonReply({ data: [{ id: 'claude-x' }] }));
    h.storage.failWrites = true;
    expect((await h.service.fetchRemoteModels('claude', 'sk-ant-k')).map((m) => m.id)).toEqual(['claude-x']);
    expect(h.logger.warnings).toEqual([]);
  });
});

describe('cached or preset models', () => {
  const ids = (provider: 'gemini' | 'claude' | 'openai') => AI_MODEL_PRESETS[provider].map((m) => m.id);
  const cachedModel = (id: string, provider = 'openai') => ({ id, name: id, provider, description: 'cached' });
  it.each([
    ['a fetched Claude model comes before the three presets', 'claude', [cachedModel('claude-opus-x', 'claude')], ['claude-opus-x', ...ids('claude')]],
    ['cached presets keep the cached place and entry', 'openai', [cachedModel('gpt-4o'), cachedModel('o1')], ['gpt-4o', 'o1', 'o3-mini', 'o3', 'gpt-4o-mini']],
    ['an empty cache gives the presets', 'gemini', [], ids('gemini')],
    ['a cache that is not a list gives the presets', 'gemini', { id: 'x' }, ids('gemini')],
    ['entries without an id are left out', 'claude', [{ name: 'nameless' }, cachedModel('claude-y', 'claude')], ['claude-y', ...ids('claude')]],
  ] as const)('%s', (_name, provider, cache, expected) => {
    const h = harness();
    h.storage.setItem(modelCacheKey(provider), JSON.stringify(cache));
    const models = h.service.getCachedOrPresetModels(provider);
    expect(models.map((m) => m.id)).toEqual(expected);
    if (provider === 'openai') expect(models[0].description).toBe('cached');
  });

  it('gives the presets when nothing or unreadable text is cached', () => {
    const h = harness();
    expect(h.service.getCachedOrPresetModels('openai')).toEqual(AI_MODEL_PRESETS.openai);
    h.storage.setItem(modelCacheKey('openai'), '[{"id":');
    expect(h.service.getCachedOrPresetModels('openai')).toEqual(AI_MODEL_PRESETS.openai);
  });

  it('hands out copies, so a caller cannot change the presets', () => {
    const h = harness();
    h.service.getCachedOrPresetModels('gemini')[0].name = 'changed';
    expect(h.service.getCachedOrPresetModels('gemini')[0].name).toBe('Gemini 2.5 Flash');
  });
});

describe('key test', () => {
  const prompt = 'Respond with the word "READY" only.';
  it.each([
    [
      'Gemini with the given model',
      'gemini', 'AIza-k', 'gemini-2.0-flash',
      'https://generativelanguage.googleapis.com/v1beta/models/gemini-2.0-flash:generateContent',
      { ...JSON_TYPE, ...GEMINI },
      { contents: [{ parts: [{ text: prompt }] }], generationConfig: { maxOutputTokens: 10 } },
      'Connected successfully to Gemini (gemini-2.0-flash)!',
    ],
    [
      'Claude with the stored model, not the custom one',
      'claude', ' sk-ant-k ', undefined,
      'https://api.anthropic.com/v1/messages',
      { ...JSON_TYPE, ...ANTHROPIC },
      { model: 'claude-3-7-sonnet-20250219', max_tokens: 10, messages: [{ role: 'user', content: prompt }] },
      'Connected successfully to Anthropic Claude (claude-3-7-sonnet-20250219)!',
    ],
    [
      'OpenAI with a chat model',
      'openai', 'sk-k', 'gpt-4o',
      'https://api.openai.com/v1/chat/completions',
      { ...JSON_TYPE, ...OPENAI },
      { model: 'gpt-4o', max_tokens: 10, messages: [{ role: 'user', content: prompt }] },
      'Connected successfully to OpenAI (gpt-4o)!',
    ],
    [
      'OpenAI with a reasoning model in capitals',
      'openai', 'sk-k', 'O3-mini',
      'https://api.openai.com/v1/chat/completions',
      { ...JSON_TYPE, ...OPENAI },
      { model: 'O3-mini', max_completion_tokens: 32, messages: [{ role: 'user', content: prompt }] },
      'Connected successfully to OpenAI (O3-mini)!',
    ],
  ] as const)('%s', async (_name, provider, key, model, url, headers, body, expected) => {
    const h = harness(() => textReply('not json, not read', 200, 'OK'));
    h.service.updateSettings({ claudeModel: 'claude-3-7-sonnet-20250219', useCustomModel: true, customModelId: 'claude-custom' });
    expect(await h.service.testConnection(provider, key, model)).toEqual({ success: true, message: expected });
    expect([h.sent[0].method, h.sent[0].url, h.sent[0].headers]).toEqual(['POST', url, headers]);
    expect(h.sent[0].body).toBe(JSON.stringify(body));
  });

  it.each([
    ['a JSON error', 'gemini', () => jsonReply({ error: { code: 400, message: 'API key not valid. Please pass a valid API key.' } }, 400, 'Bad Request'), 'Gemini API Error: API key not valid. Please pass a valid API key.'],
    ['a bare status', 'claude', () => textReply('', 401, 'Unauthorized'), 'Claude API Error: HTTP 401 Unauthorized'],
    ['an error without a message', 'openai', () => jsonReply({ error: {} }, 429, 'Too Many Requests'), 'OpenAI API Error: HTTP 429 Too Many Requests'],
    ['a network failure', 'openai', () => Promise.reject(new TypeError('Failed to fetch')), 'Connection failed: Failed to fetch'],
    ['a thrown text', 'gemini', () => Promise.reject('offline'), 'Connection failed: offline'],
  ] as const)('reports %s without throwing', async (_name, provider, reply, expected) => {
    const h = harness(reply);
    expect(await h.service.testConnection(provider, 'k', 'm')).toEqual({ success: false, message: expected });
  });

  it.each([
    ['an empty key', 'gemini', '', 'API key cannot be empty.'],
    ['a key of spaces', 'openai', '   ', 'API key cannot be empty.'],
    ['an unknown provider', 'mistral', 'k', 'Unknown provider.'],
  ])('sends nothing for %s', async (_name, provider, key, expected) => {
    const h = harness();
    expect(await h.service.testConnection(provider as 'gemini', key)).toEqual({ success: false, message: expected });
    expect(h.sent).toEqual([]);
  });

  it('escapes a model id that would change the address', async () => {
    const h = harness(() => textReply('', 200, 'OK'));
    await h.service.testConnection('gemini', 'AIza-k', 'x?key=other#');
    expect(h.sent[0].url).toBe('https://generativelanguage.googleapis.com/v1beta/models/x%3Fkey%3Dother%23:generateContent');
  });

  // Proxies and logs keep addresses; the key goes in its header only.
  it('never puts the Gemini key in an address', async () => {
    const key = 'AIza-secret-key';
    const h = harness(() => textReply('', 200, 'OK'));
    h.service.updateSettings({ provider: 'gemini', geminiApiKey: key, geminiModel: 'gemini-2.5-flash' });
    await h.service.testConnection('gemini', key);
    await h.service.fetchRemoteModels('gemini').catch(() => undefined);
    await h.service.streamChat({ messages: [message('user', 'Hi')], onChunk: () => undefined }).catch(() => undefined);
    expect(h.sent.map((request) => request.url.includes(key) || request.url.includes('key='))).toEqual([false, false, false]);
    expect(h.sent.map((request) => request.headers['x-goog-api-key'])).toEqual([key, key, key]);
  });
});

describe('settings and listeners', () => {
  it('hands out copies and tells each listener in order, after the change is stored', () => {
    const h = harness();
    const seen: string[] = [];
    h.service.subscribe((s) => seen.push(`first ${s.temperature} ${JSON.parse(h.storage.getItem(AI_SETTINGS_KEY)!).temperature}`));
    h.service.subscribe(() => {
      throw new Error('listener broke');
    });
    const unsubscribe = h.service.subscribe((s) => {
      s.temperature = 9;
      seen.push('third');
    });
    const result = h.service.updateSettings({ temperature: 0.2 });
    expect(seen).toEqual(['first 0.2 0.2', 'third']);
    expect(h.logger.errors).toEqual([['Error in AI settings listener:', new Error('listener broke')]]);
    result.temperature = 5;
    h.service.getSettings().temperature = 6;
    expect(h.service.getSettings().temperature).toBe(0.2);
    unsubscribe();
    h.service.updateSettings({ temperature: 0.3 });
    expect(seen).toEqual(['first 0.2 0.2', 'third', 'first 0.3 0.3']);
  });

  it('never writes a key to storage or the console', async () => {
    const h = harness(() => jsonReply({ error: { message: 'nope' } }, 401, 'Unauthorized'));
    h.storage.setItem(AI_SETTINGS_KEY, '{"openaiApiKey":"sk-secret-1"}');
    h.service.updateSettings({ geminiApiKey: 'AIza-secret-2', provider: 'gemini' });
    await h.service.fetchRemoteModels('gemini').catch(() => undefined);
    await h.service.streamChat({ messages: [], onChunk: vi.fn() }).catch(() => undefined);
    await new Promise((resolve) => setTimeout(resolve, 0));
    const written = [...h.storage.values.values()].join('\n') + JSON.stringify([h.logger.warnings, h.logger.errors]);
    expect(written).not.toMatch(/secret-1|secret-2/);
    expect(h.service.getSettings()).toMatchObject({ openaiApiKey: 'sk-secret-1', geminiApiKey: 'AIza-secret-2' });
  });
});
