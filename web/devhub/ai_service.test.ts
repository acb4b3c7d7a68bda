import { afterEach, describe, expect, it } from 'vitest';
import { aiService } from './ai_service';

const noKeys = { provider: 'gemini' as const, geminiApiKey: '', claudeApiKey: '', openaiApiKey: '' };

describe('the assistant service before the assistant exists', () => {
  afterEach(() => aiService.updateSettings(noKeys));

  it('never reports a provider call as done', async () => {
    aiService.updateSettings({ provider: 'claude', claudeApiKey: 'sk-ant-x' });
    expect(aiService.isConfigured()).toBe(true);
    expect(await aiService.testConnection('claude', 'sk-ant-x')).toEqual({ success: false, message: 'Connection failed: AI providers cannot be reached from this build of the launcher.' });
    await expect(aiService.fetchRemoteModels('claude', 'sk-ant-x')).rejects.toThrow('AI providers cannot be reached from this build of the launcher.');
    await expect(aiService.streamChat({ messages: [], onChunk: () => undefined })).rejects.toThrow('AI providers cannot be reached from this build of the launcher.');
  });

  it('keeps the messages for a missing key', async () => {
    expect(await aiService.testConnection('gemini', '  ')).toEqual({ success: false, message: 'API key cannot be empty.' });
    await expect(aiService.fetchRemoteModels('openai', '')).rejects.toThrow('API key required to fetch models for OPENAI');
    await expect(aiService.streamChat({ messages: [], onChunk: () => undefined })).rejects.toThrow(
      'No API key configured for GEMINI. Please configure it in Launcher Settings -> AI Assistant.',
    );
  });
});
