import { describe, expect, it } from 'vitest';
import type { AppLocalState } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import type { DeveloperTask } from '../../frame/api/types';
import { networkFailure } from '../../frame/api/failures';
import { appendLine, chooseProvider, errorText, findTaskForKey, initialKvscDir, isErrorLine, isErrorStatus, linkifyTaskKeys, visibilityBadge } from './hub_rules';

const title = (fields: Record<string, unknown> = {}, config: Record<string, unknown> | null = {}) =>
  ({ id: 'ombertide', name: 'Ombertide', ...(config ? { developmentConfig: { enabled: true, engine: 'unreal', engineVersion: '', ...config } } : {}), ...fields }) as unknown as CatalogApp;
const state = (fields: Partial<AppLocalState> = {}): AppLocalState => ({ appId: 'ombertide', ...fields });

describe('the provider a hub starts with', () => {
  it.each([
    ['a Godot title without anything configured', title({}, { engine: 'godot' }), state(), 'kvsc'],
    ['an Unreal title', title({}, { engine: 'unreal' }), state(), 'perforce'],
    ['a custom title', title({}, { engine: 'custom' }), state(), 'perforce'],
    ['the title configured for kvsc', title({}, { engine: 'unreal', sourceControl: 'kvsc' }), state(), 'kvsc'],
    ['a Godot title configured for Perforce', title({}, { engine: 'godot', sourceControl: 'perforce' }), state(), 'perforce'],
    ['a saved choice over the configuration', title({}, { engine: 'godot', sourceControl: 'kvsc' }), state({ sourceControlOverride: 'perforce' }), 'perforce'],
    ['an empty saved choice', title({}, { engine: 'godot' }), state({ sourceControlOverride: '' }), 'kvsc'],
    ['a title without development setup', title({}, null), state(), 'perforce'],
  ])('%s', (_case, app, saved, expected) => {
    expect(chooseProvider(app, saved)).toBe(expected);
  });
});

describe('the visibility badge', () => {
  it.each([
    [{ submissionStatus: 'approved', ownerId: 'u1' }, 'Public'],
    [{ defaultAccess: 'public' }, 'Public'],
    [{ defaultAccess: 'public', ownerId: 'u1' }, 'Private'],
    [{ submissionStatus: 'pending' }, 'Pending Public Review'],
    [{ submissionStatus: 'rejected', defaultAccess: 'invite_only' }, 'Changes Requested'],
    [{ submissionStatus: 'none' }, 'Private'],
  ])('%o reads %s', (fields, expected) => {
    expect(visibilityBadge(title(fields))).toBe(expected);
  });
});

describe('the kvsc folder a fresh hub starts with', () => {
  it.each([
    ['the saved kvsc folder first', title(), state({ kvscWorkspacePath: 'D:/kv', localPathOverride: 'D:/p4' }), 'D:/kv'],
    ['else the saved workspace root', title(), state({ localPathOverride: 'D:/p4' }), 'D:/p4'],
    ['the built-in title', title({ id: 'vantrel' }), state(), 'C:/Data/GodotProjects/vantrel'],
    ['a title with a depot id', title({}, { kvscDepotId: 'd42' }), state(), 'C:/Data/GodotProjects/d42'],
    ['nothing to go on', title(), state(), ''],
  ])('%s', (_case, app, saved, expected) => {
    expect(initialKvscDir(app, saved)).toBe(expected);
  });
});

describe('task-key links', () => {
  const links = (text: string) => linkifyTaskKeys(text).filter((part) => 'key' in part).map((part) => part.text);
  it.each([
    ['Fixes [ABC-12] and #7', ['[ABC-12]', '#7']],
    ['bare ABC-12 works', ['ABC-12']],
    ['lower case abc-12 and [abc-12]', []],
    ['ABCDEFGHI-1 is too long', []],
    ['ABC-12x runs on', []],
    ['released 2024-01-15', ['2024-01']],
    ['AB-1,CD-2', ['AB-1', 'CD-2']],
    ['no references here', []],
  ])('%s', (text, expected) => {
    expect(links(text)).toEqual(expected);
  });

  it('keeps the text around the links and strips brackets from the key only', () => {
    expect(linkifyTaskKeys('Fixes [ABC-12] and #7.')).toEqual([
      { text: 'Fixes ' },
      { text: '[ABC-12]', key: 'ABC-12' },
      { text: ' and ' },
      { text: '#7', key: '#7' },
      { text: '.' },
    ]);
    expect(linkifyTaskKeys('plain')).toEqual([{ text: 'plain' }]);
  });

  it('finds the task by key regardless of case, or by number for a number sign', () => {
    const tasks = [
      { id: 't1', appId: 'a', title: 'one', taskKey: 'abc-12', taskNumber: 12 },
      { id: 't2', appId: 'a', title: 'two', taskKey: 'ABC-7', taskNumber: 7 },
    ] as DeveloperTask[];
    expect(findTaskForKey(tasks, 'ABC-12')?.id).toBe('t1');
    expect(findTaskForKey(tasks, '#7')?.id).toBe('t2');
    expect(findTaskForKey(tasks, '#8')).toBeUndefined();
    expect(findTaskForKey(tasks, '2024-01')).toBeUndefined();
  });
});

describe('console lines', () => {
  it.each([
    ['perforce', '//depot/a.txt - must resolve before submitting', true],
    ['perforce', "Can't clobber writable file", true],
    ['perforce', 'a checksum mismatch', false],
    ['kvsc', 'hash MISMATCH on a.png', true],
    ['kvsc', 'downloaded a.png', false],
  ] as const)('%s: "%s" is an error line: %s', (provider, line, expected) => {
    expect(isErrorLine(provider, line)).toBe(expected);
  });

  it.each([
    ['Launch failed: x', true],
    ['Sync ERROR: x', true],
    ['Sync complete! Workspace is up to date.', false],
  ])('status "%s" is an error: %s', (text, expected) => {
    expect(isErrorStatus(text)).toBe(expected);
  });

  it('the 51st line drops the first', () => {
    const lines = Array.from({ length: 50 }, (_, i) => `line ${i + 1}`);
    const next = appendLine(lines, 'line 51', 50);
    expect(next).toHaveLength(50);
    expect(next[0]).toBe('line 2');
    expect(next[49]).toBe('line 51');
  });
});

describe('errorText', () => {
  it.each([
    ['a native error keeps its words', new Error('p4 executable not found in PATH'), 'p4 executable not found in PATH'],
    ['a native rejection as text', 'Workspace folder does not exist', 'Workspace folder does not exist'],
    ['a web API failure gives its cause', networkFailure(new TypeError('Failed to fetch')), 'the web service cannot be reached'],
    ['an engine error never shows', new TypeError("Cannot read properties of null (reading 'x')"), 'something went wrong on this page'],
  ])('%s', (_name, error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
