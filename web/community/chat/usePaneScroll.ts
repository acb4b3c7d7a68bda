// The message pane's scrolling: to the end on demand, the "near the bottom" test that decides
// whether new messages pull the view down, and the jump button's visibility. The pane's rows
// are windowed, so the end is reached through the list, which knows the rows it has not drawn;
// while the pane shows no list (loading, empty) the end marker is scrolled into view instead.
import { useCallback, useMemo, useRef } from 'react';
import { useChangedState } from '../../frame/ui/useChangedState';

const NEAR_BOTTOM_PX = 150;
const JUMP_BUTTON_PX = 200;

function distanceFromBottom(pane: Pick<HTMLElement, 'scrollHeight' | 'scrollTop' | 'clientHeight'>): number {
  return pane.scrollHeight - pane.scrollTop - pane.clientHeight;
}

// What a windowed message list offers the pane that holds it.
export interface EndScroller {
  scrollToEnd: (smooth: boolean) => void;
}

export function usePaneScroll() {
  const paneRef = useRef<HTMLDivElement>(null);
  const endRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<EndScroller | null>(null);
  // Each scroll asks again; only a change is set, so the chat around the pane is not drawn
  // again for an answer it already shows.
  const [showJump, setShowJump] = useChangedState(false);

  const scrollToEnd = useCallback((smooth = false) => {
    if (listRef.current) listRef.current.scrollToEnd(smooth);
    else endRef.current?.scrollIntoView?.({ behavior: smooth ? 'smooth' : 'auto', block: 'end' });
    setShowJump(false);
  }, [setShowJump]);

  const nearBottom = useCallback(() => {
    const pane = paneRef.current;
    return pane ? distanceFromBottom(pane) < NEAR_BOTTOM_PX : false;
  }, []);

  const onScroll = useCallback(() => {
    const pane = paneRef.current;
    if (pane) setShowJump(distanceFromBottom(pane) > JUMP_BUTTON_PX);
  }, [setShowJump]);

  const control = useMemo(() => ({ scrollToEnd: (smooth?: boolean) => scrollToEnd(smooth), nearBottom }), [scrollToEnd, nearBottom]);

  return { paneRef, endRef, listRef, showJump, onScroll, scrollToEnd, control };
}
