// The message pane's scrolling: to the end marker on demand, the "near the bottom" test that
// decides whether new messages pull the view down, and the jump button's visibility.
import { useCallback, useMemo, useRef, useState } from 'react';

const NEAR_BOTTOM_PX = 150;
const JUMP_BUTTON_PX = 200;

export function distanceFromBottom(pane: Pick<HTMLElement, 'scrollHeight' | 'scrollTop' | 'clientHeight'>): number {
  return pane.scrollHeight - pane.scrollTop - pane.clientHeight;
}

export function usePaneScroll() {
  const paneRef = useRef<HTMLDivElement>(null);
  const endRef = useRef<HTMLDivElement>(null);
  const [showJump, setShowJump] = useState(false);

  const scrollToEnd = useCallback((smooth = false) => {
    endRef.current?.scrollIntoView?.({ behavior: smooth ? 'smooth' : 'auto', block: 'end' });
    setShowJump(false);
  }, []);

  const nearBottom = useCallback(() => {
    const pane = paneRef.current;
    return pane ? distanceFromBottom(pane) < NEAR_BOTTOM_PX : false;
  }, []);

  const onScroll = useCallback(() => {
    const pane = paneRef.current;
    if (pane) setShowJump(distanceFromBottom(pane) > JUMP_BUTTON_PX);
  }, []);

  const control = useMemo(() => ({ scrollToEnd: () => scrollToEnd(), nearBottom }), [scrollToEnd, nearBottom]);

  return { paneRef, endRef, showJump, onScroll, scrollToEnd, control };
}
