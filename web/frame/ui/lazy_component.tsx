// Views and dialogs that the first screen does not need live in chunks of their own, loaded
// when they are first shown. React.lazy is not used: after a loading state React holds the
// loaded view back for up to 300 ms, and a chunk out of the launcher takes a few milliseconds.
import { createElement, useLayoutEffect, useState, type ComponentType, type ReactNode } from 'react';

export type LazyComponent<P> = ComponentType<P> & {
  // Starts loading the chunk (once); later calls return the same promise.
  preload(): Promise<void>;
};

// `neededWhen` serves components that stay mounted while closed (an `isOpen` property): until it
// first holds, nothing loads and nothing shows. A fallback may be drawn from the properties, for
// a part that can show a plain form of itself while its chunk is on its way.
export function lazyComponent<P extends object>(
  load: () => Promise<ComponentType<P>>,
  fallback: ReactNode | ((props: NoInfer<P>) => ReactNode) = null,
  neededWhen: (props: NoInfer<P>) => boolean = () => true,
): LazyComponent<P> {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<void> | null = null;
  const preload = () => {
    pending ??= load().then(
      (component) => {
        loaded = component;
      },
      (error: unknown) => {
        // A failed chunk is tried again at the next showing.
        pending = null;
        throw error;
      },
    );
    return pending;
  };

  function Lazy(props: P) {
    const [, rerender] = useState(0);
    const needed = loaded !== null || neededWhen(props);
    // A layout effect, run with the commit: a passive one would wait for the page's first paint,
    // and a chunk that arrives meanwhile would show a frame later than it could.
    useLayoutEffect(() => {
      if (loaded || !needed) return;
      let live = true;
      preload().then(
        () => live && rerender((count) => count + 1),
        (error: unknown) => console.error('Could not load a part of the page:', error),
      );
      return () => {
        live = false;
      };
    }, [needed]);
    if (loaded) return createElement(loaded, props);
    if (!needed) return null;
    return typeof fallback === 'function' ? fallback(props) : fallback;
  }
  return Object.assign(Lazy, { preload });
}

type IdleWindow = Window & { requestIdleCallback?: (callback: () => void, options?: { timeout: number }) => number; cancelIdleCallback?: (id: number) => void };

// Loads chunks that the next click is likely to need once the page has nothing else to do.
// Returns a function that cancels what has not started yet.
export function preloadWhenIdle(components: readonly { preload(): Promise<void> }[], timeoutMs = 5000): () => void {
  const idle = window as IdleWindow;
  let index = 0;
  let handle = 0;
  let cancelled = false;
  const schedule = () => {
    if (cancelled || index >= components.length) return;
    const next = () => {
      if (cancelled) return;
      components[index++]
        .preload()
        .catch(() => undefined)
        .finally(schedule);
    };
    handle = idle.requestIdleCallback ? idle.requestIdleCallback(next, { timeout: timeoutMs }) : window.setTimeout(next, 200);
  };
  schedule();
  return () => {
    cancelled = true;
    if (idle.cancelIdleCallback) idle.cancelIdleCallback(handle);
    else window.clearTimeout(handle);
  };
}
