// A diagnosis as the dialog shows it: severity and type, the culpable asset, the explanation,
// the numbered fix steps, and the suggested command and patch to copy. The command is only
// shown and copied, never run.
import type { ReactNode } from 'react';
import type { ErrorDiagnosis } from '../../../frame/ai/ai_service';
import { BUTTON } from '../../hub/ui';
import { useCopiedMark } from '../../../frame/ui/useCopiedMark';
import { errorTypeLabel, severityTone } from './diagnostics_rules';

const HEADING = 'mb-1 text-xs font-semibold uppercase tracking-wide text-slate-400';
const CODE = 'whitespace-pre-wrap break-all rounded-lg border border-slate-800 bg-slate-950 p-3 font-mono text-xs text-emerald-200';

export function DiagnosisReport({ diagnosis, children }: { diagnosis: ErrorDiagnosis; children: ReactNode }) {
  const { copied, copy } = useCopiedMark<'cmd' | 'patch'>();
  return (
    <section className="space-y-4 rounded-xl border border-slate-800 bg-slate-950/60 p-4" data-testid="diagnosis">
      <div className="flex flex-wrap items-center gap-2">
        <span className={`rounded-full border px-2 py-0.5 text-[11px] font-bold ${severityTone(diagnosis.severity)}`}>{diagnosis.severity.toUpperCase()}</span>
        <span className="text-xs font-semibold text-slate-300">{errorTypeLabel(diagnosis.errorType)}</span>
        {diagnosis.culpableComponent && (
          <span className="ml-auto text-xs text-slate-400">
            Culpable Asset: <code className="rounded bg-slate-800 px-1 py-0.5 font-mono text-amber-200">{diagnosis.culpableComponent}</code>
          </span>
        )}
      </div>
      <div>
        <h3 className="text-base font-bold text-white">{diagnosis.title}</h3>
        <p className="mt-1 whitespace-pre-wrap text-sm text-slate-300">{diagnosis.summary}</p>
      </div>
      <div>
        <h4 className={HEADING}>Technical Root Cause</h4>
        <p className="whitespace-pre-wrap text-sm text-slate-300">{diagnosis.explanation}</p>
      </div>
      {diagnosis.stepsToFix.length > 0 && (
        <div>
          <h4 className={HEADING}>Actionable Steps to Fix</h4>
          <ol className="list-decimal space-y-1 pl-5 text-sm text-slate-300">
            {diagnosis.stepsToFix.map((step, i) => (
              <li key={i} className="whitespace-pre-wrap">
                {step}
              </li>
            ))}
          </ol>
        </div>
      )}
      {diagnosis.suggestedCommand && (
        <div>
          <div className="flex items-center">
            <h4 className={HEADING}>Suggested Resolution Command</h4>
            <button type="button" className={`${BUTTON} ml-auto`} aria-label="Copy command" onClick={() => void copy('cmd', diagnosis.suggestedCommand ?? '')}>
              {copied === 'cmd' ? 'Copied!' : 'Copy'}
            </button>
          </div>
          <code className={`block ${CODE}`}>{diagnosis.suggestedCommand}</code>
        </div>
      )}
      {diagnosis.suggestedPatchOrCode && (
        <div>
          <div className="flex items-center">
            <h4 className={HEADING}>Suggested Code or Config Patch</h4>
            <button type="button" className={`${BUTTON} ml-auto`} aria-label="Copy patch" onClick={() => void copy('patch', diagnosis.suggestedPatchOrCode ?? '')}>
              {copied === 'patch' ? 'Copied!' : 'Copy'}
            </button>
          </div>
          <pre className={CODE}>{diagnosis.suggestedPatchOrCode}</pre>
        </div>
      )}
      <div className="flex flex-wrap justify-end gap-2">{children}</div>
    </section>
  );
}
