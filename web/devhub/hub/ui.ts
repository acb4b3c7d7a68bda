// Class names the hub's panels share.
export { BUTTON, PRIMARY_BUTTON } from '../../frame/ui/buttons';
export const PANEL = 'rounded-xl border border-slate-800 bg-slate-900/70 p-4';
export const BADGE = 'rounded-full border border-slate-700 bg-slate-800 px-2 py-0.5 text-[11px] font-semibold text-slate-300';
export const FIELD = 'w-full rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-100 focus:border-indigo-500 focus:outline-none';
export const LABEL = 'mb-1 block text-xs font-semibold uppercase tracking-wide text-slate-400';
