// Class names the hub's panels share.
export const PANEL = 'rounded-xl border border-slate-800 bg-slate-900/70 p-4';
export const BUTTON = 'inline-flex items-center gap-1.5 rounded-lg border border-slate-700 bg-slate-800 px-3 py-1.5 text-xs font-semibold text-slate-200 hover:bg-slate-700 disabled:cursor-not-allowed disabled:opacity-50';
export const PRIMARY_BUTTON = 'inline-flex items-center gap-1.5 rounded-lg bg-indigo-600 px-3 py-1.5 text-xs font-semibold text-white hover:bg-indigo-500 disabled:cursor-not-allowed disabled:opacity-50';
export const BADGE = 'rounded-full border border-slate-700 bg-slate-800 px-2 py-0.5 text-[11px] font-semibold text-slate-300';
export const FIELD = 'w-full rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-100 focus:border-indigo-500 focus:outline-none';
export const LABEL = 'mb-1 block text-xs font-semibold uppercase tracking-wide text-slate-400';
