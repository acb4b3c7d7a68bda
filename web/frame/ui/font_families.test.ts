import { describe, expect, it } from 'vitest';
import { installedFamilies, type TextWidth } from './font_families';

// A machine with the given families installed: each measures its own width; a missing family
// falls back to monospace.
function machine(installed: Record<string, number>, unparsable: string[] = []): TextWidth {
  return (font) => {
    if (unparsable.some((family) => font.includes(family))) return null;
    const first = font.replace(/^72px /, '').split(',')[0].trim().replace(/^"|"$/g, '');
    return installed[first] ?? 600;
  };
}

describe('installedFamilies', () => {
  it.each([
    ['nothing installed keeps only the generic family', {}, 'Roboto, Helvetica, Arial, sans-serif', 'sans-serif'],
    ['the first installed family and the rest after it stay', { Arial: 512 }, 'Roboto, Helvetica, Arial, sans-serif', 'Arial, sans-serif'],
    ['every installed family stays, in order', { Roboto: 530, Arial: 512 }, 'Roboto, Helvetica, Arial, sans-serif', 'Roboto, Arial, sans-serif'],
    ['quoted names are measured and kept as written', { 'Segoe UI': 520 }, '"Segoe UI", Roboto, sans-serif', '"Segoe UI", sans-serif'],
    ['generic families are never dropped', {}, 'Roboto, system-ui, Sans-Serif', 'system-ui, Sans-Serif'],
    ['a list of missing names alone is left as it was', {}, 'Roboto, Helvetica', 'Roboto, Helvetica'],
    ['ui-monospace is measured like a name', {}, 'ui-monospace, Menlo, "Liberation Mono", monospace', 'monospace'],
    ['an installed monospace family stays', { 'Liberation Mono': 603 }, 'ui-monospace, Menlo, "Liberation Mono", monospace', '"Liberation Mono", monospace'],
  ])('%s', (_case, installed, list, expected) => {
    expect(installedFamilies(list, machine(installed))).toBe(expected);
  });

  it('keeps a family whose font string the canvas did not understand', () => {
    expect(installedFamilies('Roboto, Odd*Name, sans-serif', machine({}, ['Odd*Name']))).toBe('Odd*Name, sans-serif');
  });

  it('changes nothing when even the baseline cannot be measured', () => {
    expect(installedFamilies(' Roboto, sans-serif ', () => null)).toBe('Roboto, sans-serif');
  });
});
