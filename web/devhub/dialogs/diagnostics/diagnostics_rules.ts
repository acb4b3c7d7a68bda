// The diagnostics dialog's rules: its presets, how a diagnosis is labelled and becomes a bug
// task, what text the dialog starts with, and the hand-over to the assistant.
import type { CatalogApp } from '../../../frame/catalog/types';
import type { NewDeveloperTask } from '../../../frame/api/types';
import type { DiagnosisSourceContext, ErrorDiagnosis } from '../../../frame/ai/ai_service';

export interface SampleError {
  name: string;
  category: 'godot' | 'unreal' | 'p4' | 'kvsc';
  text: string;
}

export const SAMPLE_ERRORS: readonly SampleError[] = [
  {
    name: 'Godot Null Instance',
    category: 'godot',
    text: [
      "ERROR: Attempt to call function 'take_damage' in base 'Nil' on a null instance.",
      '   at: _on_hitbox_body_entered (res://scripts/combat/hitbox.gd:42)',
      '   scene: res://scenes/arena/combat_zone.tscn',
    ].join('\n'),
  },
  {
    name: 'Unreal D3D / Shader Crash',
    category: 'unreal',
    text: [
      'Assertion failed: [File:D:\\build\\++UE5\\Sync\\Engine\\Source\\Runtime\\Windows\\D3D11RHI\\Private\\D3D11Util.cpp] [Line: 261]',
      'Direct3DDevice->CreatePixelShader(Bytecode.GetData(), Bytecode.Num(), nullptr, Shader.GetInitReference()) failed',
      'with error DXGI_ERROR_DEVICE_REMOVED DXGI_ERROR_DEVICE_HUNG',
    ].join('\n'),
  },
  {
    name: 'P4 Writable File Conflict',
    category: 'p4',
    text: [
      'p4 sync //depot/Vantrel/main/...',
      "//depot/Vantrel/main/Content/Maps/Arena_Core.umap - can't clobber writable file C:\\Data\\Vantrel\\Content\\Maps\\Arena_Core.umap",
      'must resolve //depot/Vantrel/main/Content/Maps/Arena_Core.umap before submitting',
      'exit: 1',
    ].join('\n'),
  },
  {
    name: 'KVSC Diverging Head Conflict',
    category: 'kvsc',
    text: [
      '[KVSC Error] Failed to sync workspace revision: conflict detected at rev #142.',
      'Local file modified: scenes/player.tscn (MD5 hash mismatch with depot rev #142).',
      'Workspace head is diverged from remote depot. Please resolve conflicting files before syncing.',
    ].join('\n'),
  },
];

export const presetAction = (sample: SampleError) => `${sample.name} test`;

const ERROR_TYPES: Readonly<Record<string, { label: string; category: string }>> = {
  crash: { label: 'Engine Crash', category: 'bug' },
  sync_conflict: { label: 'Source Control Conflict', category: 'polish' },
  compile_error: { label: 'Compiler / Script Error', category: 'bug' },
  auth_error: { label: 'Authentication Failure', category: 'polish' },
  missing_dependency: { label: 'Missing Asset / Dependency', category: 'polish' },
};

const errorTypeOf = (errorType: string) => (Object.hasOwn(ERROR_TYPES, errorType) ? ERROR_TYPES[errorType] : { label: 'System Error', category: 'bug' });
export const errorTypeLabel = (errorType: string) => errorTypeOf(errorType).label;
export const taskCategoryFor = (errorType: string) => errorTypeOf(errorType).category;

const PRIORITIES = ['critical', 'high', 'medium', 'low'];
export const taskPriorityFor = (severity: string) => (PRIORITIES.includes(severity) ? severity : 'high');

// Whole class names, so that the style build finds them.
export function severityTone(severity: string): string {
  if (severity === 'critical') return 'border-red-500/40 bg-red-500/15 text-red-300';
  if (severity === 'high') return 'border-amber-500/40 bg-amber-500/15 text-amber-300';
  if (severity === 'medium') return 'border-yellow-500/40 bg-yellow-500/15 text-yellow-300';
  return 'border-blue-500/40 bg-blue-500/15 text-blue-300';
}

const ERROR_WORDS = /error|failed|conflict|clobber|fatal|exception/i;
const LAST_LINES = 10;

// The text an opening starts with: the host's text, else the console's failing lines (or its
// last ten), else what the dialog held before.
export function openingErrorText(initialErrorText: string, recentSyncLogs: string[], current: string): string {
  if (initialErrorText !== '') return initialErrorText;
  if (recentSyncLogs.length === 0) return current;
  const failing = recentSyncLogs.filter((line) => ERROR_WORDS.test(line));
  return (failing.length > 0 ? failing : recentSyncLogs.slice(-LAST_LINES)).join('\n');
}

export interface DiagnosisInputs {
  app: CatalogApp;
  engineType?: string;
  engineVersion?: string;
  sourceControl?: string;
  workspacePath?: string;
  recentSyncLogs: string[];
}

const given = (value: string | undefined) => (value !== undefined && value !== '' ? value : undefined);

export function diagnosisContext(inputs: DiagnosisInputs, action: string): DiagnosisSourceContext {
  const config = inputs.app.developmentConfig;
  return {
    appName: inputs.app.name,
    engineType: given(inputs.engineType) ?? config?.engine,
    engineVersion: given(inputs.engineVersion) ?? config?.engineVersion,
    sourceControl: given(inputs.sourceControl) ?? config?.sourceControl,
    workspacePath: given(inputs.workspacePath) ?? config?.projectRelativePath,
    commandOrAction: action === '' ? undefined : action,
    recentLogs: inputs.recentSyncLogs,
  };
}

export function discussPrompt(appName: string, errorText: string, diagnosis: ErrorDiagnosis): string {
  return [
    `I need help troubleshooting this error from ${appName}:`,
    '```',
    errorText.trim(),
    '```',
    `Diagnosis indicates: "${diagnosis.summary}" (${diagnosis.culpableComponent ?? ''}).`,
    'How should I approach resolving this step-by-step?',
  ].join('\n');
}

function bugTaskDescription(diagnosis: ErrorDiagnosis, errorText: string): string {
  const report = ['### 🚨 Diagnostic Report', `**Summary**: ${diagnosis.summary}`, `**Severity**: ${diagnosis.severity.toUpperCase()}`];
  if (diagnosis.culpableComponent) report.push(`**Component**: \`${diagnosis.culpableComponent}\``);
  const blocks = [
    report.join('\n'),
    `### 🔍 Root Cause Analysis\n${diagnosis.explanation}`,
    ['### 🛠️ Resolution Steps', ...diagnosis.stepsToFix.map((step, i) => `${i + 1}. ${step}`)].join('\n'),
  ];
  if (diagnosis.suggestedCommand) blocks.push(`### 💻 Suggested Command\n\`\`\`bash\n${diagnosis.suggestedCommand}\n\`\`\``);
  if (diagnosis.suggestedPatchOrCode) blocks.push(`### 📝 Suggested Fix / Patch\n\`\`\`\n${diagnosis.suggestedPatchOrCode}\n\`\`\``);
  blocks.push(`### 📋 Original Error Log\n\`\`\`\n${errorText.trim()}\n\`\`\``);
  return blocks.join('\n\n');
}

export function bugTask(appId: string, diagnosis: ErrorDiagnosis, errorText: string): NewDeveloperTask {
  return {
    appId,
    title: `[Fix] ${diagnosis.title}`,
    category: taskCategoryFor(diagnosis.errorType),
    priority: taskPriorityFor(diagnosis.severity),
    description: bugTaskDescription(diagnosis, errorText),
    status: 'todo',
  };
}
