// Pasted engine errors, crash stacks and sync failures explained by the assistant, turned into a
// bug task on the board or into a conversation. The hub keeps the dialog mounted, so the text
// and the failed action outlast a closing.
import { useEffect, useId, useRef, useState } from 'react';
import { apiClient } from '../../../frame/api/client';
import { Icon } from '../../../frame/ui/Icon';
import { userMessage, withCause } from '../../../frame/api/failures';
import type { CatalogApp } from '../../../frame/catalog/types';
import { aiService, type ErrorDiagnosis } from '../../../frame/ai/ai_service';
import { Backdrop } from '../../../frame/ui/Backdrop';
import { DialogHeading } from '../../../frame/ui/DialogHeading';
import { BADGE, BUTTON, FIELD, PRIMARY_BUTTON } from '../../hub/ui';
import { DiagnosisReport } from './DiagnosisReport';
import { bugTask, diagnosisContext, discussPrompt, openingErrorText, presetAction, SAMPLE_ERRORS } from './diagnostics_rules';

export interface ErrorDiagnosticsModalProps {
  isOpen: boolean;
  onClose: () => void;
  app: CatalogApp;
  initialErrorText?: string;
  initialCommandOrAction?: string;
  recentSyncLogs?: string[];
  engineType?: string;
  engineVersion?: string;
  sourceControl?: string;
  workspacePath?: string;
  onOpenAiAssistant?: (prompt?: string) => void;
  onTaskCreated?: (taskKey: string) => void;
}


export function ErrorDiagnosticsModal(props: ErrorDiagnosticsModalProps) {
  const { isOpen, app, initialErrorText = '', initialCommandOrAction = '' } = props;
  const [errorText, setErrorText] = useState('');
  const [action, setAction] = useState('');
  const [diagnosing, setDiagnosing] = useState(false);
  const [diagnosis, setDiagnosis] = useState<ErrorDiagnosis | null>(null);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const [successMessage, setSuccessMessage] = useState<string | null>(null);
  const [creatingTask, setCreatingTask] = useState(false);
  const fieldId = useId();

  const live = useRef(props);
  live.current = props;
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    if (!isOpen) return;
    setErrorText((current) => openingErrorText(initialErrorText, live.current.recentSyncLogs ?? [], current));
    if (initialCommandOrAction !== '') setAction(initialCommandOrAction);
    setDiagnosis(null);
    setErrorMessage(null);
    setSuccessMessage(null);
  }, [isOpen, initialErrorText, initialCommandOrAction]);

  if (!isOpen) return null;

  const config = app.developmentConfig;
  const engine = props.engineType || config?.engine || '';
  const version = props.engineVersion || config?.engineVersion || '';
  const vcs = props.sourceControl || config?.sourceControl || '';

  const diagnose = async () => {
    const text = errorText.trim();
    if (text === '' || diagnosing) return;
    if (!aiService.isConfigured()) {
      props.onOpenAiAssistant?.();
      return;
    }
    setDiagnosing(true);
    setErrorMessage(null);
    setDiagnosis(null);
    setSuccessMessage(null);
    try {
      const context = diagnosisContext({ ...live.current, recentSyncLogs: live.current.recentSyncLogs ?? [] }, action);
      const result = await aiService.diagnoseError({ errorText: text, sourceContext: context });
      if (alive.current) setDiagnosis(result);
    } catch (error) {
      console.error('Diagnostic error:', error);
      if (alive.current) setErrorMessage(error instanceof Error ? userMessage(error, 'Failed to complete error diagnosis.') : 'Failed to complete error diagnosis.');
    } finally {
      if (alive.current) setDiagnosing(false);
    }
  };

  const discuss = () => {
    if (!diagnosis || !props.onOpenAiAssistant) return;
    const prompt = discussPrompt(app.name, errorText, diagnosis);
    props.onClose();
    props.onOpenAiAssistant(prompt);
  };

  const createTask = async () => {
    if (!diagnosis || creatingTask) return;
    setCreatingTask(true);
    setErrorMessage(null);
    try {
      const task = await apiClient.createDeveloperTask(bugTask(app.id, diagnosis, errorText));
      if (!alive.current) return;
      setSuccessMessage(`Created Kanban task [${task.taskKey ?? ''}] successfully!`);
      live.current.onTaskCreated?.(task.taskKey ?? '');
    } catch (error) {
      if (alive.current) setErrorMessage(withCause('Failed to create task', error));
    } finally {
      if (alive.current) setCreatingTask(false);
    }
  };

  return (
    <Backdrop label="Engine & Console Error Diagnostics" widthClass="max-w-3xl">
      <div className="space-y-4 rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <DialogHeading title="Engine & Console Error Diagnostics" badge="Orvel Copilot" subtitle={`Automated root-cause analysis, culpable asset identification, and fix generator for ${app.name}.`} onClose={props.onClose} />

        <div className="flex flex-wrap gap-2 text-[11px]" data-testid="diagnosis-context">
          <span className={BADGE}>Game: {app.name}</span>
          {engine && <span className={BADGE}>Engine: {`${engine}${version ? ` ${version}` : ''}`.toUpperCase()}</span>}
          {vcs && <span className={BADGE}>VCS: {vcs.toUpperCase()}</span>}
        </div>

        <div>
          <div className="mb-1 flex flex-wrap items-center gap-2">
            <label htmlFor={fieldId} className="text-xs font-semibold uppercase tracking-wide text-slate-400">
              Error Message, Console Output, or Crash Stack Trace
            </label>
            <span className="ml-auto text-[11px] text-slate-500">Presets:</span>
            {SAMPLE_ERRORS.map((sample) => (
              <button
                key={sample.name}
                type="button"
                className="rounded border border-slate-700 px-1.5 py-0.5 text-[11px] text-slate-300 hover:bg-slate-800"
                onClick={() => {
                  setErrorText(sample.text);
                  setAction(presetAction(sample));
                }}
              >
                {sample.name}
              </button>
            ))}
          </div>
          <textarea
            id={fieldId}
            rows={5}
            className={`${FIELD} font-mono text-xs`}
            placeholder="Paste crash callstack, Godot runtime error, Unreal assertion, or sync conflict output here..."
            value={errorText}
            onChange={(event) => setErrorText(event.target.value)}
          />
        </div>

        <div className="flex items-center gap-3">
          <span className="text-[11px] text-slate-500">Powered by {aiService.getActiveModel()}</span>
          <button type="button" className={`${PRIMARY_BUTTON} ml-auto`} disabled={diagnosing || errorText.trim() === ''} onClick={() => void diagnose()}>
            <Icon name={diagnosing ? 'loader' : 'sparkles'} className="h-3.5 w-3.5" />
            {diagnosing ? 'Diagnosing Root Cause...' : 'Diagnose Root Cause & Fix'}
          </button>
        </div>

        {errorMessage && (
          <p role="alert" className="whitespace-pre-wrap rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-200">
            {errorMessage}
          </p>
        )}
        {successMessage && (
          <p role="status" className="rounded-lg border border-emerald-500/40 bg-emerald-500/10 p-3 text-sm text-emerald-200">
            {successMessage}
          </p>
        )}

        {diagnosis && (
          <DiagnosisReport diagnosis={diagnosis}>
            <button type="button" className={BUTTON} onClick={discuss}>
              Discuss in Copilot Chat →
            </button>
            <button type="button" className={PRIMARY_BUTTON} disabled={creatingTask} onClick={() => void createTask()}>
              {creatingTask ? 'Creating Task...' : 'Create Kanban Bug Task'}
            </button>
          </DiagnosisReport>
        )}
      </div>
    </Backdrop>
  );
}
