// jsdom lays nothing out, so the page's windowed lists would draw no row in a test. Views under
// test are rendered in a viewport of a given size (the lists then draw the rows that fit it, each
// at its estimated height), and scrolling is a change of the scroller's scrollTop.
import { fireEvent } from '@testing-library/react';
import type { ReactNode } from 'react';
import { TestViewportContext, type TestViewport } from '../lists/useWindowedList';

// Tall enough for every row of a small test world.
const TALL_VIEWPORT: TestViewport = { width: 1280, height: 4000 };

export function viewportWrapper(viewport: TestViewport = TALL_VIEWPORT) {
  return function InViewport({ children }: { children: ReactNode }) {
    return <TestViewportContext.Provider value={viewport}>{children}</TestViewportContext.Provider>;
  };
}

export function scrollElementTo(element: HTMLElement, top: number): void {
  element.scrollTop = Math.max(0, Math.min(top, element.scrollHeight - element.clientHeight));
  fireEvent.scroll(element);
}

export function scrollToBottom(element: HTMLElement): void {
  scrollElementTo(element, element.scrollHeight);
}
