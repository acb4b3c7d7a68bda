// The interface font is a list of families (the stylesheet's `--font-sans`). The web view looks
// a family that is not installed up again, through the browser's font service, for every size and
// weight it lays out: on a machine without the first names, tens of lookups in the first layouts.
// Dropping those names once at start shows the same font (the first installed family of the list)
// without them.

// The ui-* names are measured like any family: this web view has them only where the system
// has such a font (on Linux, none), and looked them up at every size and weight otherwise.
const GENERIC_FAMILIES = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'math', 'emoji']);

// Wide and narrow letters, so that no proportional family measures like the monospace one.
const PROBE_TEXT = 'mmmmmmmmmmlllliiiWQ@';
const BASELINE = '72px monospace';

// The width of PROBE_TEXT in a CSS font shorthand, or null when the font was not understood.
export type TextWidth = (font: string) => number | null;

// The families of `list` that are installed (that measure otherwise than the monospace family
// they would fall back to), with every generic family kept; the list unchanged when nothing can
// be told.
export function installedFamilies(list: string, width: TextWidth): string {
  const families = list
    .split(',')
    .map((family) => family.trim())
    .filter(Boolean);
  const baseline = width(BASELINE);
  if (baseline === null) return list.trim();
  const kept = families.filter((family) => {
    if (GENERIC_FAMILIES.has(family.toLowerCase())) return true;
    const measured = width(`72px ${family}, monospace`);
    return measured === null || measured !== baseline;
  });
  return kept.length > 0 ? kept.join(', ') : list.trim();
}

// Narrows the custom property `property` on `root` to its installed families.
export function dropMissingFamilies(root: HTMLElement, property: string): void {
  const list = getComputedStyle(root).getPropertyValue(property).trim();
  if (!list) return;
  const context = document.createElement('canvas').getContext('2d');
  if (!context) return;
  // An assignment the canvas does not understand leaves its font as it was.
  const unset = '1px serif';
  const width: TextWidth = (font) => {
    context.font = unset;
    context.font = font;
    return context.font === unset ? null : context.measureText(PROBE_TEXT).width;
  };
  const installed = installedFamilies(list, width);
  if (installed !== list) root.style.setProperty(property, installed);
}
