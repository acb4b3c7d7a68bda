// Class names the studio's sections, fields and buttons share.
export const SECTION = 'rounded-xl border border-border bg-background/60 p-4';
export const SECTION_TITLE = 'flex items-center gap-2 text-sm font-bold text-white';
export const LABEL = 'mb-1 block text-[11px] font-semibold uppercase tracking-wide text-slate-400';
export const INPUT =
  'w-full rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-100 placeholder:text-slate-600 focus:border-primary focus:outline-none disabled:opacity-60';
export const MONO_INPUT = `${INPUT} font-mono`;
export const BUTTON =
  'inline-flex items-center justify-center gap-1.5 rounded-lg border border-border bg-surfaceHover px-3 py-1.5 text-xs font-semibold text-slate-200 hover:bg-surfaceActive disabled:cursor-not-allowed disabled:opacity-50';
export const PRIMARY =
  'inline-flex items-center justify-center gap-1.5 rounded-lg bg-primary px-4 py-2 text-sm font-semibold text-white hover:bg-primary-hover disabled:cursor-not-allowed disabled:opacity-50';
export const DANGER =
  'inline-flex items-center justify-center gap-1.5 rounded-lg border border-rose-500/40 bg-rose-500/10 px-3 py-1.5 text-xs font-semibold text-rose-300 hover:bg-rose-500/20 disabled:cursor-not-allowed disabled:opacity-50';
export const BADGE = 'rounded-full border px-2 py-0.5 text-[10px] font-bold uppercase tracking-wide';
export const PANEL = 'rounded-2xl border border-border bg-surface p-6 shadow-2xl';
