// @vitest-environment node
// The page's style sheet keeps Tailwind's utility defaults on the elements whose utilities read
// them, as the configuration asks (web/tailwind.config.js): a Tailwind that stopped reading the
// flag would put them on every element again, silently, and the first screen would hold about
// 1 MiB more.
import postcss, { type Rule } from 'postcss';
import tailwindcss, { type Config } from 'tailwindcss';
import { describe, expect, it } from 'vitest';

// The configuration is plain JavaScript, which the type check does not read.
const config = ((await import(new URL('../tailwind.config.js', import.meta.url).href)) as { default: Config }).default;

// The selectors of the rules that set `property` to its default `value`.
async function selectorsSetting(classes: string, property: string, value: string): Promise<string[]> {
  const content = [{ raw: `<div class="${classes}"></div>`, extension: 'html' }];
  const result = await postcss([tailwindcss({ ...config, content })]).process('@tailwind base; @tailwind utilities;', { from: undefined });
  const selectors: string[] = [];
  result.root.walkDecls(property, (decl) => {
    if (decl.value === value && decl.parent?.type === 'rule') selectors.push(...(decl.parent as Rule).selectors);
  });
  return selectors;
}

describe('Tailwind utility defaults', () => {
  it.each([
    ['a shadow', 'shadow-lg', '--tw-ring-offset-shadow', '0 0 #0000', '.shadow-lg'],
    ['a ring', 'ring-2', '--tw-ring-offset-width', '0px', '.ring-2'],
    ['a transform', 'rotate-3', '--tw-rotate', '0', '.rotate-3'],
    ['a filter behind a variant', 'hover:blur-sm', '--tw-blur', ' ', '.hover\\:blur-sm'],
  ])('for %s go on its elements, not on every element', async (_name, classes, property, value, selector) => {
    const selectors = await selectorsSetting(classes, property, value);
    expect(selectors).toContain(selector);
    expect(selectors).not.toContain('*');
    expect(selectors).not.toContain('::backdrop');
  });
});
