import { describe, expect, it } from 'vitest';
import { createSecretStore, type SecretBackend } from '../secrets/secret_store';
import { AiService } from './ai_service';
import { AI_SETTINGS_KEY, DEFAULT_AI_SETTINGS, getActiveModel, type AiSettings } from './ai_settings';
import { harness, jsonReply, MemoryStorage, quietLogger, recordingFetch } from './testing/ai_fakes';

const stored = (h: { storage: MemoryStorage }) => JSON.parse(h.storage.getItem(AI_SETTINGS_KEY) ?? 'null') as Record<string, unknown> | null;
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('loading the settings', () => {
  it.each([
    ['nothing stored gives the defaults', null, {}],
    ['a record with only a provider keeps every other default', '{"provider":"claude"}', { provider: 'claude' }],
    ['a retired Gemini flash id is replaced', '{"geminiModel":"gemini-3.8-flash"}', { geminiModel: 'gemini-2.5-flash' }],
    ['a retired Gemini pro id is replaced', '{"geminiModel":"gemini-3.0-pro"}', { geminiModel: 'gemini-2.5-pro' }],
    ['a retired Claude id is replaced', '{"claudeModel":"claude-4-sonnet"}', { claudeModel: 'claude-sonnet-4-20250514' }],
    ['a retired OpenAI id is replaced', '{"openaiModel":"gpt-4.5-turbo"}', { openaiModel: 'gpt-4o' }],
    ['a retired id in another field stays', '{"openaiModel":"gemini-3.0-pro"}', { openaiModel: 'gemini-3.0-pro' }],
    ['values are used as stored', '{"provider":"claude","temperature":0.2,"useCustomModel":true}', { provider: 'claude', temperature: 0.2, useCustomModel: true }],
    // Another build's or a hand edit's values: the dialog that repairs them must still open.
    ['an unknown provider is the default one', '{"provider":"mistral"}', { provider: 'gemini' }],
    ['a temperature outside 0..1 is brought into it', '{"temperature":5}', { temperature: 1 }],
    ['a temperature stored as its digits is that number', '{"temperature":"0.3"}', { temperature: 0.3 }],
    ['a temperature that is other text is the default', '{"temperature":"warm"}', { temperature: 0.7 }],
    ['fields of the wrong type take their defaults', '{"geminiModel":null,"enableContextInjection":"no","customModelId":7}', {}],
    ['unknown keys are carried along', '{"futureFlag":"on"}', { futureFlag: 'on' }],
  ])('%s', (_name, text, expected) => {
    const h = harness();
    if (text !== null) h.storage.setItem(AI_SETTINGS_KEY, text);
    expect(h.service.getSettings()).toEqual({ ...DEFAULT_AI_SETTINGS, ...expected });
    expect(h.logger.warnings).toEqual([]);
  });

  it.each([
    ['text that is not JSON', '{"provider":'],
    ['JSON that is not a record', '["claude"]'],
    ['a JSON null', 'null'],
  ])('%s gives the defaults with the keys of the secret store and a warning', async (_name, text) => {
    const h = harness();
    await h.secrets.set('ai_openai_api_key', 'sk-kept');
    h.storage.setItem(AI_SETTINGS_KEY, text);
    expect(h.service.getSettings()).toEqual({ ...DEFAULT_AI_SETTINGS, openaiApiKey: 'sk-kept' });
    expect(h.logger.warnings.map((w) => w[0])).toEqual(['Failed to load AI settings from localStorage:']);
  });

  it('a replaced model id reaches storage only with the next save', () => {
    const h = harness();
    h.storage.setItem(AI_SETTINGS_KEY, '{"geminiModel":"gemini-3.0-pro","temperature":0.2}');
    expect(h.service.getSettings().geminiModel).toBe('gemini-2.5-pro');
    expect(stored(h)?.geminiModel).toBe('gemini-3.0-pro');
    h.service.updateSettings({ temperature: 0.4 });
    expect(stored(h)).toMatchObject({ geminiModel: 'gemini-2.5-pro', temperature: 0.4 });
  });

  it('keys found in the stored record are in force and move into the secret store', async () => {
    const h = harness();
    await h.secrets.set('ai_gemini_api_key', 'AIza-old');
    await h.secrets.set('ai_claude_api_key', 'sk-ant-store');
    h.storage.setItem(AI_SETTINGS_KEY, JSON.stringify({ provider: 'openai', geminiApiKey: 'AIza-plain', claudeApiKey: '', openaiApiKey: 'sk-plain', geminiModel: 'gemini-3.0-pro' }));
    expect(h.service.getSettings()).toMatchObject({ geminiApiKey: 'AIza-plain', claudeApiKey: 'sk-ant-store', openaiApiKey: 'sk-plain' });
    await settle();
    expect([await h.backend.get('ai_gemini_api_key'), await h.backend.get('ai_openai_api_key')]).toEqual(['AIza-plain', 'sk-plain']);
    // Only the moved keys go; the rest of the record stays as it was stored.
    expect(stored(h)).toEqual({ provider: 'openai', claudeApiKey: '', geminiModel: 'gemini-3.0-pro' });
  });

  it('keys stay in the stored record while the secret store cannot take them', async () => {
    const refusing: SecretBackend = { get: async () => null, set: () => Promise.reject(new Error('keyring locked')), delete: async () => undefined };
    const logger = quietLogger();
    const storage = new MemoryStorage();
    const record = JSON.stringify({ provider: 'claude', claudeApiKey: 'sk-ant-plain' });
    storage.setItem(AI_SETTINGS_KEY, record);
    const service = new AiService({ storage, secrets: createSecretStore(refusing, logger), fetch: recordingFetch(() => jsonReply({})).fetch, logger });
    expect(service.isConfigured()).toBe(true);
    await settle();
    expect(storage.getItem(AI_SETTINGS_KEY)).toBe(record);
    expect(logger.warnings.map((w) => w[0])).toContain('Could not move the stored AI provider keys into the secret store');
    expect(JSON.stringify(logger.warnings)).not.toContain('sk-ant-plain');
  });

  it('is done at first use, so keys the secret store preloads before then are seen', async () => {
    const h = harness();
    await h.backend.set('ai_claude_api_key', 'sk-ant-preloaded');
    h.storage.setItem(AI_SETTINGS_KEY, '{"provider":"claude"}');
    await h.secrets.preload();
    expect(h.service.isConfigured()).toBe(true);
  });

  it('keys preloaded after a first use are seen as well', async () => {
    const h = harness();
    await h.backend.set('ai_gemini_api_key', 'AIza-late');
    expect(h.service.isConfigured()).toBe(false);
    await h.secrets.preload();
    expect(h.service.getSettings().geminiApiKey).toBe('AIza-late');
  });
});

describe('saving the settings', () => {
  it('keeps the keys in the secret store only and the rest in storage, in record order', async () => {
    const h = harness();
    h.service.updateSettings({ ...DEFAULT_AI_SETTINGS, provider: 'claude', claudeApiKey: 'sk-ant-new', openaiApiKey: 'sk-oai', temperature: 0.35 });
    await settle();
    expect([await h.backend.get('ai_claude_api_key'), await h.backend.get('ai_openai_api_key'), await h.backend.get('ai_gemini_api_key')]).toEqual(['sk-ant-new', 'sk-oai', null]);
    expect(h.storage.getItem(AI_SETTINGS_KEY)).toBe(
      '{"provider":"claude","geminiModel":"gemini-2.5-flash","claudeModel":"claude-sonnet-4-20250514","openaiModel":"gpt-4o","customSystemPrompt":"","temperature":0.35,"enableContextInjection":true,"useCustomModel":false,"customModelId":""}',
    );
    expect(h.service.getSettings()).toMatchObject({ claudeApiKey: 'sk-ant-new', openaiApiKey: 'sk-oai' });
  });

  it('an emptied key is removed from the secret store', async () => {
    const h = harness();
    h.service.updateSettings({ openaiApiKey: 'sk-oai' });
    h.service.updateSettings({ openaiApiKey: '' });
    await settle();
    expect([h.secrets.get('ai_openai_api_key'), await h.backend.get('ai_openai_api_key')]).toEqual([null, null]);
  });

  it('a storage that refuses the write warns and keeps the change for this page', () => {
    const h = harness();
    h.storage.failWrites = true;
    const result = h.service.updateSettings({ customSystemPrompt: 'Prefer GDScript.', geminiApiKey: 'AIza-x' });
    expect(result).toMatchObject({ customSystemPrompt: 'Prefer GDScript.', geminiApiKey: 'AIza-x' });
    expect(h.service.getSettings().customSystemPrompt).toBe('Prefer GDScript.');
    expect(h.logger.warnings.map((w) => w[0])).toEqual(['Failed to save AI settings to localStorage:']);
  });

  it('carries unknown stored keys through a save', () => {
    const h = harness();
    h.storage.setItem(AI_SETTINGS_KEY, '{"futureFlag":"on"}');
    h.service.updateSettings({ temperature: 0.1 });
    expect(stored(h)).toMatchObject({ futureFlag: 'on', temperature: 0.1 });
  });
});

describe('the model in force', () => {
  const base = { ...DEFAULT_AI_SETTINGS } as AiSettings;
  it.each([
    ['a custom id, trimmed', { useCustomModel: true, customModelId: '  gemini-exp-1  ' }, 'gemini-exp-1'],
    ['a blank custom id falls back to the model field', { useCustomModel: true, customModelId: '   ', geminiModel: 'gemini-2.0-flash' }, 'gemini-2.0-flash'],
    ['a custom id that is switched off is ignored', { useCustomModel: false, customModelId: 'gemini-exp-1' }, 'gemini-2.5-flash'],
    ['a blank Gemini field takes the Gemini default', { geminiModel: ' ' }, 'gemini-2.5-flash'],
    ['a blank Claude field takes the Claude default', { provider: 'claude', claudeModel: '' }, 'claude-sonnet-4-20250514'],
    ['a blank OpenAI field takes the OpenAI default', { provider: 'openai', openaiModel: '' }, 'gpt-4o'],
    ['the selected provider decides the field', { provider: 'openai', openaiModel: 'o3-mini' }, 'o3-mini'],
    ['an unknown provider has none', { provider: 'mistral' }, ''],
  ])('%s', (_name, fields, expected) => {
    expect(getActiveModel({ ...base, ...fields } as AiSettings)).toBe(expected);
  });
});
