import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../../../frame/catalog/types';
import type { ErrorDiagnosis } from '../../../frame/ai/ai_service';
import { bugTask, diagnosisContext, discussPrompt, errorTypeLabel, openingErrorText, SAMPLE_ERRORS, taskCategoryFor, taskPriorityFor } from './diagnostics_rules';

describe('error types and severities', () => {
  it.each([
    ['crash', 'Engine Crash', 'bug'],
    ['sync_conflict', 'Source Control Conflict', 'polish'],
    ['compile_error', 'Compiler / Script Error', 'bug'],
    ['auth_error', 'Authentication Failure', 'polish'],
    ['missing_dependency', 'Missing Asset / Dependency', 'polish'],
    ['unknown', 'System Error', 'bug'],
    ['gpu_meltdown', 'System Error', 'bug'],
    ['constructor', 'System Error', 'bug'],
  ])('%s reads %s and becomes a %s task', (errorType, label, category) => {
    expect([errorTypeLabel(errorType), taskCategoryFor(errorType)]).toEqual([label, category]);
  });

  it.each([
    ['critical', 'critical'],
    ['high', 'high'],
    ['medium', 'medium'],
    ['low', 'low'],
    ['urgent', 'high'],
    ['', 'high'],
  ])('severity %j becomes priority %s', (severity, priority) => {
    expect(taskPriorityFor(severity)).toBe(priority);
  });
});

describe('the text an opening starts with', () => {
  const quiet = Array.from({ length: 12 }, (_, i) => `synced file ${i + 1}`);
  const noisy = Array.from({ length: 12 }, (_, i) => `file ${i + 1}: ${['Failed', 'CONFLICT', 'clobber', 'Fatal', 'exception', 'error'][i % 6]}`);
  it.each([
    ['the host text wins', 'boom', noisy, 'before', 'boom'],
    ['failing lines, all of them, even beyond ten', '', [...noisy, 'ok'], 'before', noisy.join('\n')],
    ['the last ten lines when none fail', '', quiet, 'before', quiet.slice(2).join('\n')],
    ['the previous text with neither', '', [], 'before', 'before'],
  ])('%s', (_name, initial, logs, current, expected) => {
    expect(openingErrorText(initial, logs, current)).toBe(expected);
  });
});

const diagnosis: ErrorDiagnosis = {
  errorType: 'sync_conflict',
  severity: 'medium',
  title: 'Writable file blocks sync',
  summary: 'A local writable copy of Arena_Core.umap blocks the sync.',
  culpableComponent: 'Content/Maps/Arena_Core.umap',
  explanation: 'The file is writable but not opened for edit.',
  stepsToFix: ['Check the file out', 'Sync again'],
  suggestedCommand: 'p4 sync -f //depot/Vantrel/main/...',
  suggestedPatchOrCode: 'chmod -w Arena_Core.umap',
};

describe('the bug task of a diagnosis', () => {
  it('carries every block in order', () => {
    expect(bugTask('vantrel', diagnosis, '  p4 sync failed\nexit: 1  ')).toEqual({
      appId: 'vantrel',
      title: '[Fix] Writable file blocks sync',
      category: 'polish',
      priority: 'medium',
      status: 'todo',
      description: [
        '### 🚨 Diagnostic Report\n**Summary**: A local writable copy of Arena_Core.umap blocks the sync.\n**Severity**: MEDIUM\n**Component**: `Content/Maps/Arena_Core.umap`',
        '### 🔍 Root Cause Analysis\nThe file is writable but not opened for edit.',
        '### 🛠️ Resolution Steps\n1. Check the file out\n2. Sync again',
        '### 💻 Suggested Command\n```bash\np4 sync -f //depot/Vantrel/main/...\n```',
        '### 📝 Suggested Fix / Patch\n```\nchmod -w Arena_Core.umap\n```',
        '### 📋 Original Error Log\n```\np4 sync failed\nexit: 1\n```',
      ].join('\n\n'),
    });
  });

  it('leaves out what the diagnosis lacks, and maps an unknown type and severity', () => {
    const bare: ErrorDiagnosis = { errorType: 'weird', severity: 'urgent', title: 'T', summary: 'S', explanation: 'E', stepsToFix: [] };
    expect(bugTask('vantrel', bare, 'x')).toEqual({
      appId: 'vantrel',
      title: '[Fix] T',
      category: 'bug',
      priority: 'high',
      status: 'todo',
      description: '### 🚨 Diagnostic Report\n**Summary**: S\n**Severity**: URGENT\n\n### 🔍 Root Cause Analysis\nE\n\n### 🛠️ Resolution Steps\n\n### 📋 Original Error Log\n```\nx\n```',
    });
  });
});

describe('the hand-over to the assistant', () => {
  it.each([
    ['with a component', diagnosis, '"A local writable copy of Arena_Core.umap blocks the sync." (Content/Maps/Arena_Core.umap).'],
    ['without one', { ...diagnosis, culpableComponent: undefined }, '"A local writable copy of Arena_Core.umap blocks the sync." ().'],
  ])('%s', (_name, shown, indicates) => {
    expect(discussPrompt('Vantrel', ' boom \n', shown)).toBe(
      `I need help troubleshooting this error from Vantrel:\n\`\`\`\nboom\n\`\`\`\nDiagnosis indicates: ${indicates}\nHow should I approach resolving this step-by-step?`,
    );
  });
});

describe('the context sent with a diagnosis', () => {
  const app = { id: 'vantrel', name: 'Vantrel', developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.3', sourceControl: 'kvsc', projectRelativePath: 'game/project.godot' } } as unknown as CatalogApp;
  it('takes the title’s setup where the host gives nothing, and leaves out an empty action', () => {
    expect(diagnosisContext({ app, recentSyncLogs: ['a'] }, '')).toEqual({
      appName: 'Vantrel',
      engineType: 'godot',
      engineVersion: '4.3',
      sourceControl: 'kvsc',
      workspacePath: 'game/project.godot',
      commandOrAction: undefined,
      recentLogs: ['a'],
    });
    expect(diagnosisContext({ app, engineType: 'unreal', engineVersion: '5.4', sourceControl: 'perforce', workspacePath: 'C:/ws', recentSyncLogs: [] }, 'Perforce Sync')).toMatchObject({
      engineType: 'unreal',
      engineVersion: '5.4',
      sourceControl: 'perforce',
      workspacePath: 'C:/ws',
      commandOrAction: 'Perforce Sync',
    });
  });

  it('offers the four presets in order', () => {
    expect(SAMPLE_ERRORS.map((s) => [s.name, s.category, s.text.split('\n').length])).toEqual([
      ['Godot Null Instance', 'godot', 3],
      ['Unreal D3D / Shader Crash', 'unreal', 3],
      ['P4 Writable File Conflict', 'p4', 4],
      ['KVSC Diverging Head Conflict', 'kvsc', 3],
    ]);
  });
});
