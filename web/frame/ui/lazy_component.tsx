// Views and dialogs that the first screen does not need live in chunks of their own, loaded
// when they are first shown. React.lazy is not used: after a loading state React holds the
// loaded view back for up to 300 ms, and a chunk out of the launcher takes a few milliseconds.
// Each is mounted inside a boundary of its own (see view_boundary), which also reports a chunk
// that did not load; its "Try again" loads it again.
import { createElement, useLayoutEffect, useState, type ComponentType, type ReactNode } from 'react';
import { DIALOG_LOADING, PANEL_LOADING } from './loading_states';
import { ViewBoundary, type FailureLayout } from './view_boundary';

export type LazyComponent<P> = ComponentType<P> & {
  // Starts loading the chunk (once); later calls return the same promise.
  preload(): Promise<void>;
};

export interface PartBoundary {
  // The name its failure notice gives it.
  name: string;
  // By default as its loading state: a dialog's on a dimmed layer, a panel's in a corner.
  layout?: FailureLayout;
}

function layoutFor(fallback: unknown): FailureLayout {
  if (fallback === DIALOG_LOADING) return 'dialog';
  return fallback === PANEL_LOADING ? 'panel' : 'view';
}

// `neededWhen` serves components that stay mounted while closed (an `isOpen` property): until it
// first holds, nothing loads and nothing shows. A part with an `onClose` property offers it
// beside "Try again". A fallback may be drawn from the properties, for a part that can show a
// plain form of itself while its chunk is on its way.
export function lazyComponent<P extends object>(
  load: () => Promise<ComponentType<P>>,
  fallback: ReactNode | ((props: NoInfer<P>) => ReactNode) = null,
  neededWhen: (props: NoInfer<P>) => boolean = () => true,
  boundary: PartBoundary = { name: 'This part of the page' },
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

  function Part(props: P) {
    const [failure, setFailure] = useState<{ error: unknown } | null>(null);
    const [, rerender] = useState(0);
    const needed = loaded !== null || neededWhen(props);
    // A layout effect, run with the commit: a passive one would wait for the page's first paint,
    // and a chunk that arrives meanwhile would show a frame later than it could.
    useLayoutEffect(() => {
      if (loaded || !needed) return;
      let live = true;
      preload().then(
        () => live && rerender((count) => count + 1),
        (error: unknown) => live && setFailure({ error }),
      );
      return () => {
        live = false;
      };
    }, [needed]);
    // Handed to the boundary, which shows it like an error of the part itself.
    if (failure) throw failure.error;
    if (loaded) return createElement(loaded, props);
    if (!needed) return null;
    return typeof fallback === 'function' ? fallback(props) : fallback;
  }

  const layout = boundary.layout ?? layoutFor(fallback);
  function Lazy(props: P) {
    const close = (props as { onClose?: unknown }).onClose;
    return (
      <ViewBoundary name={boundary.name} layout={layout} onClose={typeof close === 'function' ? (close as () => void) : undefined}>
        <Part {...props} />
      </ViewBoundary>
    );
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
