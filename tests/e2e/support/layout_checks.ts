// Checks of a laid-out page that hold in every view: nothing scrolls sideways, and a text that
// does not fit its box carries its whole text in its own `title` (shown on hover).
import type { Page } from 'playwright-core';

export interface LayoutFault {
  what: string;
  text: string;
  detail: string;
}

// Run in the page: every fault of the document as it is laid out now.
function findFaults(): LayoutFault[] {
  const faults: LayoutFault[] = [];
  const squash = (text: string) => text.replace(/\s+/g, ' ').trim();
  const describe = (element: Element) => {
    const id = element.getAttribute('data-testid') ?? element.getAttribute('aria-label');
    return `<${element.tagName.toLowerCase()}${id ? ` "${id}"` : ''}>`;
  };
  const shown = (element: HTMLElement) => {
    if (element.getClientRects().length === 0) return false;
    const style = getComputedStyle(element);
    return style.visibility !== 'hidden' && !element.closest('[aria-hidden="true"], .sr-only');
  };

  const root = document.scrollingElement ?? document.documentElement;
  if (root.scrollWidth > root.clientWidth) faults.push({ what: 'the document scrolls sideways', text: '', detail: `${root.scrollWidth} px wide in ${root.clientWidth} px` });

  for (const element of document.querySelectorAll<HTMLElement>('body *')) {
    if (!shown(element)) continue;
    const style = getComputedStyle(element);
    const scrolls = style.overflowX === 'auto' || style.overflowX === 'scroll';
    // A vertical scroller whose content is wider than it gets a horizontal bar. Code and
    // typed text may scroll within their own box.
    if (scrolls) {
      if (element.scrollWidth > element.clientWidth && !element.closest('pre, textarea')) {
        faults.push({ what: 'a scroller scrolls sideways', text: describe(element), detail: `${element.scrollWidth} px of content in ${element.clientWidth} px` });
      }
      continue;
    }
    if (element instanceof HTMLSelectElement) {
      // A select shows its chosen option's text in the room its arrow leaves.
      const option = element.selectedOptions[0];
      if (!option) continue;
      const canvas = document.createElement('canvas').getContext('2d')!;
      canvas.font = style.font;
      const room = element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const text = squash(option.text);
      if (canvas.measureText(text).width > room && !squash(element.title).includes(text)) {
        faults.push({ what: 'a cut choice without its whole text on hover', text, detail: `${Math.round(canvas.measureText(text).width)} px of text in ${Math.round(room)} px` });
      }
      continue;
    }
    // A box of text: its own text nodes, or only inline children that carry the text.
    const ownText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && (node.textContent ?? '').trim() !== '');
    const inlineOnly = [...element.children].every((child) => getComputedStyle(child).display.startsWith('inline') || child instanceof SVGElement);
    if (!ownText && !(inlineOnly && element.children.length > 0)) continue;
    if (element.clientWidth <= 1 || element.scrollWidth <= element.clientWidth) continue;
    if (['INPUT', 'TEXTAREA', 'PRE', 'CODE'].includes(element.tagName)) continue;
    const text = squash(element.innerText);
    if (text === '') continue;
    if (!squash(element.title).includes(text)) {
      faults.push({ what: 'a cut text without its whole text on hover', text, detail: `${element.scrollWidth} px of text in ${element.clientWidth} px, title "${element.title}"` });
    }
  }
  return faults;
}

export function layoutFaults(page: Page): Promise<LayoutFault[]> {
  // Sent as source: the test runner's transform names inner functions through a helper the
  // page does not have.
  return page.evaluate(`(() => { const __name = (f) => f; return (${findFaults.toString()})(); })()`) as Promise<LayoutFault[]>;
}

export function faultList(faults: LayoutFault[]): string {
  return faults.map((fault) => `${fault.what}: ${fault.text} (${fault.detail})`).join('\n');
}
