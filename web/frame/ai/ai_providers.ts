// The three providers' HTTPS interfaces: addresses, headers, request bodies, the model listing
// and the text piece of a streamed event.
import type { AiModelInfo } from './ai_presets';
import type { AiProvider } from './ai_settings';

const GEMINI_API = 'https://generativelanguage.googleapis.com';
const ANTHROPIC_API = 'https://api.anthropic.com';
const OPENAI_API = 'https://api.openai.com';

export interface ProviderRequest {
  url: string;
  init: { method: 'GET' | 'POST'; headers: Record<string, string>; body?: string };
}

export interface ProviderTurn {
  role: 'user' | 'assistant';
  content: string;
}

interface ChatRequest {
  apiKey: string;
  model: string;
  systemPrompt: string;
  messages: ProviderTurn[];
  temperature: number;
}

export interface ProviderApi {
  // As stream errors and key-test failures name the provider.
  label: 'Gemini' | 'Claude' | 'OpenAI';
  // As a successful key test names it.
  fullName: string;
  chat(request: ChatRequest): ProviderRequest;
  listModels(apiKey: string): ProviderRequest;
  testKey(apiKey: string, model: string): ProviderRequest;
  modelsOf(reply: unknown): AiModelInfo[];
  pieceOf(payload: unknown): string;
}

const KEY_TEST_PROMPT = 'Respond with the word "READY" only.';

// o1, o3 and o4 models refuse a temperature and count their hidden reasoning against the
// output limit.
const isReasoningModel = (model: string): boolean => /^o[134]/i.test(model);

const JSON_TYPE = { 'Content-Type': 'application/json' };

function post(url: string, headers: Record<string, string>, body: unknown): ProviderRequest {
  return { url, init: { method: 'POST', headers: { ...JSON_TYPE, ...headers }, body: JSON.stringify(body) } };
}

const get = (url: string, headers: Record<string, string>): ProviderRequest => ({ url, init: { method: 'GET', headers } });

// A model id is user text: encoded, so that nothing in it can change the address. The key
// travels in a header, never in the address, where proxies and logs would keep it.
const geminiModelUrl = (model: string, action: string) => `${GEMINI_API}/v1beta/models/${encodeURIComponent(model)}:${action}`;
const geminiHeaders = (apiKey: string) => ({ 'x-goog-api-key': apiKey });

const anthropicHeaders = (apiKey: string) => ({
  'x-api-key': apiKey,
  'anthropic-version': '2023-06-01',
  'anthropic-dangerous-direct-browser-access': 'true',
});

const openaiHeaders = (apiKey: string) => ({ Authorization: `Bearer ${apiKey}` });

// Loose readers for the providers' JSON, which is outside data.
const record = (value: unknown): Record<string, unknown> => (typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {});
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);
const pieceText = (value: unknown): string => (typeof value === 'string' ? value : '');

const gemini: ProviderApi = {
  label: 'Gemini',
  fullName: 'Gemini',
  chat: ({ apiKey, model, systemPrompt, messages, temperature }) =>
    post(`${geminiModelUrl(model, 'streamGenerateContent')}?alt=sse`, geminiHeaders(apiKey), {
      contents: messages.map((m) => ({ role: m.role === 'assistant' ? 'model' : 'user', parts: [{ text: m.content }] })),
      systemInstruction: { parts: [{ text: systemPrompt }] },
      generationConfig: { temperature, maxOutputTokens: 4096 },
    }),
  listModels: (apiKey) => get(`${GEMINI_API}/v1beta/models`, geminiHeaders(apiKey)),
  testKey: (apiKey, model) =>
    post(geminiModelUrl(model, 'generateContent'), geminiHeaders(apiKey), {
      contents: [{ parts: [{ text: KEY_TEST_PROMPT }] }],
      generationConfig: { maxOutputTokens: 10 },
    }),
  modelsOf: (reply) =>
    list(record(reply).models)
      .map(record)
      .filter((m) => list(m.supportedGenerationMethods).includes('generateContent') && text(m.name) !== undefined)
      .map((m) => {
        const id = (m.name as string).replace(/^models\//, '');
        const description = text(m.description);
        const model: AiModelInfo = {
          id,
          name: text(m.displayName) ?? id,
          provider: 'gemini',
          description: description !== undefined ? `${description.slice(0, 110)}...` : 'Gemini model',
          isRecommended: ['3.8-flash', '3.0-pro', '2.5-flash'].some((part) => id.includes(part)),
        };
        if (typeof m.inputTokenLimit === 'number') model.contextWindow = `${Math.round(m.inputTokenLimit / 1000)}K tokens`;
        return model;
      }),
  pieceOf: (payload) => {
    const content = record(record(list(record(payload).candidates)[0]).content);
    return pieceText(record(list(content.parts)[0]).text);
  },
};

const claude: ProviderApi = {
  label: 'Claude',
  fullName: 'Anthropic Claude',
  chat: ({ apiKey, model, systemPrompt, messages, temperature }) =>
    post(`${ANTHROPIC_API}/v1/messages`, anthropicHeaders(apiKey), {
      model,
      max_tokens: 4096,
      system: systemPrompt,
      messages,
      stream: true,
      temperature,
    }),
  listModels: (apiKey) => get(`${ANTHROPIC_API}/v1/models`, anthropicHeaders(apiKey)),
  testKey: (apiKey, model) =>
    post(`${ANTHROPIC_API}/v1/messages`, anthropicHeaders(apiKey), {
      model,
      max_tokens: 10,
      messages: [{ role: 'user', content: KEY_TEST_PROMPT }],
    }),
  modelsOf: (reply) =>
    list(record(reply).data)
      .map(record)
      .filter((m) => text(m.id) !== undefined)
      .map((m) => {
        const id = m.id as string;
        return { id, name: text(m.display_name) ?? id, provider: 'claude', description: 'Anthropic Claude model', isRecommended: id.includes('sonnet') };
      }),
  pieceOf: (payload) => {
    const event = record(payload);
    const delta = record(event.delta);
    return event.type === 'content_block_delta' && delta.type === 'text_delta' ? pieceText(delta.text) : '';
  },
};

const OPENAI_CHAT_PREFIXES = ['gpt-', 'o1', 'o3', 'o4', 'chatgpt'];

const openai: ProviderApi = {
  label: 'OpenAI',
  fullName: 'OpenAI',
  chat: ({ apiKey, model, systemPrompt, messages, temperature }) =>
    post(`${OPENAI_API}/v1/chat/completions`, openaiHeaders(apiKey), {
      model,
      messages: [{ role: 'system', content: systemPrompt }, ...messages],
      stream: true,
      ...(isReasoningModel(model) ? {} : { temperature }),
    }),
  listModels: (apiKey) => get(`${OPENAI_API}/v1/models`, openaiHeaders(apiKey)),
  testKey: (apiKey, model) =>
    post(`${OPENAI_API}/v1/chat/completions`, openaiHeaders(apiKey), {
      model,
      ...(isReasoningModel(model) ? { max_completion_tokens: 32 } : { max_tokens: 10 }),
      messages: [{ role: 'user', content: KEY_TEST_PROMPT }],
    }),
  modelsOf: (reply) =>
    list(record(reply).data)
      .map(record)
      .filter((m) => {
        const id = text(m.id)?.toLowerCase();
        return id !== undefined && OPENAI_CHAT_PREFIXES.some((prefix) => id.startsWith(prefix));
      })
      .map((m): AiModelInfo => {
        const id = m.id as string;
        return { id, name: id, provider: 'openai', description: `OpenAI model (${text(m.owned_by) ?? 'system'})`, isRecommended: ['o3', 'gpt-4.5-turbo', 'gpt-4o'].includes(id) };
      })
      .sort((a, b) => b.id.localeCompare(a.id)),
  pieceOf: (payload) => pieceText(record(record(list(record(payload).choices)[0]).delta).content),
};

const PROVIDERS: Readonly<Record<AiProvider, ProviderApi>> = { gemini, claude, openai };

export function providerApi(provider: unknown): ProviderApi | undefined {
  return typeof provider === 'string' && Object.hasOwn(PROVIDERS, provider) ? PROVIDERS[provider as AiProvider] : undefined;
}
