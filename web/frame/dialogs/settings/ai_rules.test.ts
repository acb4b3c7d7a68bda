import { describe, expect, it } from 'vitest';
import type { AiSettings } from '../../ai/ai_service';
import { hasKey, modelAfterDiscovery, modelOptionText, providerKey, providerModel, temperatureFromSlider, temperatureLabel, withProviderKey, withProviderModel } from './ai_rules';

const settings = {
  provider: 'claude',
  geminiApiKey: 'AIza-g',
  geminiModel: 'gemini-2.5-flash',
  claudeApiKey: '   ',
  claudeModel: 'claude-3-7-sonnet',
  openaiApiKey: '',
  openaiModel: 'gpt-4o',
} as AiSettings;

describe('temperatureLabel', () => {
  it.each([
    [0, 'Deterministic / Code'],
    [0.3, 'Deterministic / Code'],
    [0.35, 'Balanced'],
    [0.7, 'Balanced'],
    [0.75, 'Creative'],
    [1, 'Creative'],
  ])('%s reads %s', (temperature, label) => {
    expect(temperatureLabel(temperature)).toBe(label);
  });

  it.each([
    ['0.35', 0.35],
    ['0.7000000000000001', 0.7],
    ['0', 0],
  ])('slider text %s stores %s', (text, value) => {
    expect(temperatureFromSlider(text)).toBe(value);
  });
});

describe('modelOptionText', () => {
  it.each([
    [{ name: 'Gemini 2.5 Flash', isRecommended: true, contextWindow: '1M', description: 'Fast' }, 'Gemini 2.5 Flash ★ (Recommended) [1M] — Fast'],
    [{ name: 'GPT-4o', isRecommended: false, contextWindow: '128K', description: 'Omni' }, 'GPT-4o [128K] — Omni'],
    [{ name: 'o3', isRecommended: true, description: 'Reasoning' }, 'o3 ★ (Recommended) — Reasoning'],
    [{ name: 'Old', isRecommended: false, contextWindow: '', description: 'Legacy' }, 'Old — Legacy'],
  ])('%j', (model, text) => {
    expect(modelOptionText(model)).toBe(text);
  });
});

describe('modelAfterDiscovery', () => {
  const m = (id: string, isRecommended = false) => ({ id, isRecommended });
  it.each([
    ['the current model is offered', 'b', [m('a', true), m('b')], 'b'],
    ['it is not: the recommended entry', 'gone', [m('a'), m('b', true), m('c', true)], 'b'],
    ['none recommended: the first entry', 'gone', [m('a'), m('b')], 'a'],
    ['an empty answer changes nothing', 'gone', [], 'gone'],
    ['a blank model takes the recommended entry', '', [m('a'), m('b', true)], 'b'],
  ])('%s', (_name, current, models, expected) => {
    expect(modelAfterDiscovery(current, models)).toBe(expected);
  });
});

describe('provider fields', () => {
  it('reads and writes the key and model of the provider in question', () => {
    expect([providerKey(settings), providerModel(settings)]).toEqual(['   ', 'claude-3-7-sonnet']);
    expect([providerKey(settings, 'gemini'), providerModel(settings, 'openai')]).toEqual(['AIza-g', 'gpt-4o']);
    expect(withProviderKey(settings, 'sk-ant-1')).toEqual({ ...settings, claudeApiKey: 'sk-ant-1' });
    expect(withProviderModel(settings, 'gemini', 'gemini-2.5-pro')).toEqual({ ...settings, geminiModel: 'gemini-2.5-pro' });
  });

  it.each([
    ['gemini', true],
    ['claude', false],
    ['openai', false],
  ] as const)('%s has a non-blank key: %s', (provider, set) => {
    expect(hasKey(settings, provider)).toBe(set);
  });
});
