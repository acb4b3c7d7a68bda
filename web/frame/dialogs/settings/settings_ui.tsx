// Building blocks shared by the settings tabs: sections, labelled fields and result lines.
import type { InputHTMLAttributes, ReactNode } from 'react';
import { Icon } from '../../ui/Icon';
import type { ActionMessage } from './settings_rules';

export const FIELD = 'w-full rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-100 outline-none placeholder:text-slate-600 focus:border-primary';
export const SMALL_BUTTON =
  'inline-flex shrink-0 items-center gap-2 rounded-lg border border-border px-3 py-2 text-xs font-semibold text-slate-200 hover:bg-surfaceHover disabled:cursor-not-allowed disabled:opacity-50';

export function Section({ title, description, action, children }: { title: string; description?: string; action?: ReactNode; children?: ReactNode }) {
  return (
    <section className="rounded-xl border border-border bg-background/40 p-4">
      <div className="flex items-start justify-between gap-3">
        <div>
          <h3 className="text-sm font-bold text-white">{title}</h3>
          {description && <p className="mt-1 text-xs text-slate-400">{description}</p>}
        </div>
        {action}
      </div>
      {children && <div className="mt-3 space-y-3">{children}</div>}
    </section>
  );
}

// A text field with its label above and an optional note below; the label names the input.
export function TextField({ label, note, ...input }: { label: string; note?: string } & InputHTMLAttributes<HTMLInputElement>) {
  return (
    <div>
      <label className="block text-xs font-semibold text-slate-300">
        {label}
        <input type="text" {...input} className={`mt-1 ${FIELD}`} />
      </label>
      {note && <p className="mt-1 text-xs text-slate-500">{note}</p>}
    </div>
  );
}

export function MessageLine({ message }: { message: ActionMessage | null }) {
  if (!message) return null;
  return (
    <p role={message.type === 'error' ? 'alert' : 'status'} className={`text-xs ${message.type === 'error' ? 'text-red-400' : 'text-emerald-400'}`}>
      {message.text}
    </p>
  );
}

export function BusyIcon({ busy, name }: { busy: boolean; name: 'refresh' | 'zap' | 'upload' | 'message' }) {
  return <Icon name={busy ? 'loader' : name} className="h-3.5 w-3.5" />;
}
