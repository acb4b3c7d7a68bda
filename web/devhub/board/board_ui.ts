// Class names the board's parts share, on top of the hub's.
export { BUTTON, FIELD, LABEL, PANEL, PRIMARY_BUTTON } from '../hub/ui';
export const ICON_BUTTON = 'rounded-md p-1 text-slate-400 hover:bg-slate-800 hover:text-white';
export const KEY_CHIP = 'inline-flex items-center gap-1 rounded-md border border-indigo-500/30 bg-indigo-500/10 px-1.5 py-0.5 font-mono text-[11px] font-semibold text-indigo-300 hover:bg-indigo-500/20';
