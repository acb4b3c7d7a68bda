// The assistant tab's key row: the provider's key page, the masked key field and the key test.
import { useId, useState } from 'react';
import type { ProviderInfo } from './ai_rules';
import { Icon } from '../../ui/Icon';

export interface KeyTestResult {
  success: boolean;
  message: string;
}

export interface AiAssistantTabKeyProps {
  info: ProviderInfo;
  apiKey: string;
  onKeyChange: (key: string) => void;
  onTest: () => void;
  testing: boolean;
  result: KeyTestResult | null;
}

export function AiAssistantTabKey({ info, apiKey, onKeyChange, onTest, testing, result }: AiAssistantTabKeyProps) {
  const [revealed, setRevealed] = useState(false);
  const id = useId();
  const reveal = revealed ? 'Hide Key' : 'Show Key';
  return (
    <div className="rounded-xl border border-border bg-background/40 p-4">
      <div className="flex items-center justify-between gap-3">
        <label htmlFor={id} className="text-xs font-semibold text-slate-300">
          {info.keyLabel}
        </label>
        <a href={info.keyPage} target="_blank" rel="noopener noreferrer" className="flex items-center gap-1 text-xs font-semibold text-primary hover:underline">
          {info.keyLink}
          <Icon name="arrowRight" className="h-3 w-3" />
        </a>
      </div>
      <div className="mt-2 flex gap-2">
        <div className="relative flex-1">
          <input
            id={id}
            type={revealed ? 'text' : 'password'}
            value={apiKey}
            onChange={(e) => onKeyChange(e.target.value)}
            placeholder={info.keyPlaceholder}
            autoComplete="off"
            spellCheck={false}
            className="w-full rounded-lg border border-border bg-background py-2 pl-3 pr-10 font-mono text-sm text-slate-100 outline-none focus:border-primary"
          />
          <button
            type="button"
            title={reveal}
            aria-label={reveal}
            onClick={() => setRevealed(!revealed)}
            className="absolute inset-y-0 right-0 flex w-9 items-center justify-center text-slate-400 hover:text-white"
          >
            <Icon name={revealed ? 'eyeOff' : 'eye'} />
          </button>
        </div>
        <button
          type="button"
          onClick={onTest}
          disabled={testing}
          className="flex items-center gap-2 rounded-lg border border-border bg-surface px-3 py-2 text-xs font-semibold text-slate-200 hover:bg-surfaceHover disabled:opacity-60"
        >
          {testing && <Icon name="loader" className="h-3.5 w-3.5" />}
          {testing ? 'Testing...' : 'Test Key'}
        </button>
      </div>
      {result && (
        <p role="status" className={`mt-2 text-xs ${result.success ? 'text-emerald-400' : 'text-red-400'}`}>
          {result.message}
        </p>
      )}
    </div>
  );
}
