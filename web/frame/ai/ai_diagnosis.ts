// Error diagnosis: an engine error, crash stack or sync failure explained, with fix steps and an
// optional command and patch, which the page only shows and copies.
import { asText, lineWhen, record, runJsonTask, textListOr, textOr, type JsonTaskDeps, type OnChunk } from './ai_json_task';

type ErrorType = 'crash' | 'sync_conflict' | 'compile_error' | 'auth_error' | 'missing_dependency' | 'unknown';
type Severity = 'critical' | 'high' | 'medium' | 'low';

export interface ErrorDiagnosis {
  // One of ErrorType as asked; the model may answer anything.
  errorType: ErrorType | string;
  severity: Severity | string;
  title: string;
  summary: string;
  culpableComponent?: string;
  explanation: string;
  stepsToFix: string[];
  suggestedCommand?: string;
  suggestedPatchOrCode?: string;
}

export interface DiagnosisSourceContext {
  appName?: string;
  engineType?: string;
  engineVersion?: string;
  sourceControl?: string;
  workspacePath?: string;
  commandOrAction?: string;
  recentLogs?: string[];
}

export interface DiagnoseErrorRequest {
  errorText: string;
  sourceContext?: DiagnosisSourceContext;
}

const RECENT_LOG_LINES = 10;

const TEMPLATE = `{
  "errorType": "crash" | "sync_conflict" | "compile_error" | "auth_error" | "missing_dependency" | "unknown",
  "severity": "critical" | "high" | "medium" | "low",
  "title": "Short title of the problem (max 70 characters)",
  "summary": "1-2 sentence summary of what went wrong",
  "culpableComponent": "The culpable file, script, asset or subsystem, or null",
  "explanation": "Root-cause explanation",
  "stepsToFix": ["Step 1", "Step 2", "Step 3"],
  "suggestedCommand": "A terminal command that fixes it (e.g. p4 revert -k ... or kvsc sync ...), or null",
  "suggestedPatchOrCode": "A code snippet or patch, or null"
}`;

function buildDiagnosisPrompt({ errorText, sourceContext = {} }: DiagnoseErrorRequest): string {
  const c = sourceContext;
  const logs = (c.recentLogs ?? []).slice(-RECENT_LOG_LINES);
  return [
    'You are a Principal Game Engine Architect and Build Systems Engineer specializing in Unreal Engine, Godot Engine, Perforce Helix Core, and TovrenSourceControl (KVSC).',
    'Analyze the following error or crash stack trace and provide a precise diagnostic report and actionable fix.',
    '',
    lineWhen(c.appName, () => `GAME / PROJECT: ${c.appName}`),
    lineWhen(c.engineType, () => `ENGINE: ${[c.engineType, c.engineVersion].filter((part) => part && part.trim() !== '').join(' ')}`),
    lineWhen(c.sourceControl, () => `SOURCE CONTROL: ${c.sourceControl}`),
    lineWhen(c.workspacePath, () => `WORKSPACE PATH: ${c.workspacePath}`),
    lineWhen(c.commandOrAction, () => `TRIGGERING ACTION: ${c.commandOrAction}`),
    logs.length > 0 ? `RECENT SURROUNDING CONSOLE LOGS:\n${logs.join('\n')}` : '',
    '',
    'ERROR / STACK TRACE TO DIAGNOSE:',
    errorText,
    '',
    'Return ONLY a valid JSON object matching this exact TypeScript structure with no extra text or markdown code fences:',
    TEMPLATE,
  ].join('\n');
}

function optionalText(value: unknown): string | undefined {
  const text = asText(value);
  return text.trim() === '' ? undefined : text;
}

function steps(value: unknown): string[] {
  if (Array.isArray(value)) return textListOr(value, []);
  if (value === undefined || value === null || value === '') return ['Review the console log.'];
  return [asText(value)];
}

function readDiagnosis(parsed: unknown): ErrorDiagnosis {
  const r = record(parsed);
  const diagnosis: ErrorDiagnosis = {
    errorType: textOr(r.errorType, 'unknown'),
    severity: textOr(r.severity, 'high'),
    title: textOr(r.title, 'Engine or Sync Issue Detected'),
    summary: textOr(r.summary, 'An error was detected during execution.'),
    explanation: textOr(r.explanation, ''),
    stepsToFix: steps(r.stepsToFix),
  };
  const component = optionalText(r.culpableComponent);
  const command = optionalText(r.suggestedCommand);
  const patch = optionalText(r.suggestedPatchOrCode);
  if (component !== undefined) diagnosis.culpableComponent = component;
  if (command !== undefined) diagnosis.suggestedCommand = command;
  if (patch !== undefined) diagnosis.suggestedPatchOrCode = patch;
  return diagnosis;
}

function diagnosisFallback(cleaned: string): ErrorDiagnosis {
  return {
    errorType: 'unknown',
    severity: 'high',
    title: 'Error Diagnostic Analysis',
    summary: 'Diagnostics generated from error log analysis.',
    explanation: cleaned,
    stepsToFix: ['Review the technical diagnosis above and apply suggested corrections.'],
  };
}

export function diagnoseError(deps: JsonTaskDeps, request: DiagnoseErrorRequest, onChunk?: OnChunk, signal?: AbortSignal): Promise<ErrorDiagnosis> {
  return runJsonTask(deps, {
    method: 'diagnoseError',
    prefix: 'diag-',
    prompt: buildDiagnosisPrompt(request),
    onChunk,
    signal,
    accept: readDiagnosis,
    fallback: diagnosisFallback,
    rejectOnRequestFailure: true,
    warn: false,
  });
}
