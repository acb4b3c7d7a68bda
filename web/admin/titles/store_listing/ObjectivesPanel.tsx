// The objectives tab: a numbered list of measurable tasks for playtesters, to copy.
import { Icon } from '../../../frame/ui/Icon';
import { BUTTON, PRIMARY } from '../../ui/styles';
import type { StoreCopy } from './useStoreCopy';

export function ObjectivesPanel({ copy, copied, onCopy }: { copy: StoreCopy; copied: boolean; onCopy: () => void }) {
  return (
    <div className="space-y-4">
      <div className="flex items-start justify-between gap-3">
        <div>
          <h3 className="text-sm font-bold text-white">QA Playtest Objectives</h3>
          <p className="text-xs text-slate-400">Measurable tasks for community playtesters to validate combat, loops, and stability.</p>
        </div>
        <button type="button" className={PRIMARY} disabled={copy.objectivesGenerating} onClick={() => void copy.generateObjectives()}>
          <Icon name={copy.objectivesGenerating ? 'loader' : 'sparkles'} className={`h-4 w-4 ${copy.objectivesGenerating ? 'animate-spin' : ''}`} />
          Generate Objectives
        </button>
      </div>
      {copy.objectivesGenerating && (
        <p className="flex items-center gap-2 text-sm text-slate-300">
          <Icon name="loader" className="h-4 w-4 animate-spin" />
          Drafting playtest goals...
        </p>
      )}
      {copy.objectives.length > 0 && !copy.objectivesGenerating && (
        <div>
          <div className="mb-2 flex items-center justify-between">
            <span className="text-xs font-semibold uppercase tracking-wide text-slate-400">Recommended Objectives ({copy.objectives.length})</span>
            <button type="button" className={BUTTON} onClick={onCopy}>
              <Icon name={copied ? 'check' : 'clipboard'} className="h-3.5 w-3.5" />
              {copied ? 'Copied!' : 'Copy List'}
            </button>
          </div>
          <ol className="space-y-1.5" data-testid="objectives-list">
            {copy.objectives.map((objective, index) => (
              <li key={index} className="flex gap-2 rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-200">
                <span className="font-mono text-xs font-bold text-indigo-300">{index + 1}</span>
                <span>{objective}</span>
              </li>
            ))}
          </ol>
        </div>
      )}
    </div>
  );
}
