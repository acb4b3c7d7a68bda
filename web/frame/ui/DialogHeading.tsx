// The heading the AI dialogs of every feature share: a title with its badge, one line on what
// the dialog does, and the close button.
import type { ReactNode } from 'react';
import { Icon } from './Icon';

export function DialogHeading({ title, badge, subtitle, onClose }: { title: string; badge: ReactNode; subtitle: string; onClose: () => void }) {
  return (
    <div className="flex items-start gap-3">
      <div className="min-w-0 flex-1">
        <h2 className="flex flex-wrap items-center gap-2 text-lg font-bold text-white">
          {title}
          <span className="rounded-full border border-indigo-500/40 bg-indigo-500/15 px-2 py-0.5 text-[11px] font-semibold text-indigo-300" data-testid="dialog-badge">
            {badge}
          </span>
        </h2>
        <p className="mt-1 text-xs text-slate-400">{subtitle}</p>
      </div>
      <button type="button" className="rounded-md p-1 text-slate-400 hover:bg-slate-800 hover:text-white" title="Close" aria-label="Close" onClick={onClose}>
        <Icon name="x" />
      </button>
    </div>
  );
}
