import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { lazyComponent, preloadWhenIdle } from './lazy_component';
import { DIALOG_LOADING } from './loading_states';

function Greeting({ name, isOpen = true }: { name: string; isOpen?: boolean }) {
  return <p>{isOpen ? `Hello ${name}` : `closed ${name}`}</p>;
}

// A chunk whose loading the test finishes or fails by hand.
function chunk() {
  const calls: { resolve: () => void; reject: (error: unknown) => void }[] = [];
  const load = vi.fn(
    () =>
      new Promise<typeof Greeting>((resolve, reject) => {
        calls.push({ resolve: () => resolve(Greeting), reject });
      }),
  );
  return { load, calls };
}

const flush = () => act(async () => undefined);

afterEach(cleanup);

describe('lazyComponent', () => {
  it('shows the loading state until its chunk is in, then the component; later mounts show it at once', async () => {
    const { load, calls } = chunk();
    const Lazy = lazyComponent(load, <span>loading</span>);
    const first = render(<Lazy name="Pat" />);
    expect(screen.getByText('loading')).toBeTruthy();
    await act(async () => calls[0].resolve());
    expect(screen.getByText('Hello Pat')).toBeTruthy();
    first.unmount();
    render(<Lazy name="Kai" />);
    expect(screen.getByText('Hello Kai')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('draws a fallback made from its properties while its chunk is on its way', async () => {
    const { load, calls } = chunk();
    const Lazy = lazyComponent(load, (props: { name: string }) => <span>{`plain ${props.name}`}</span>);
    render(<Lazy name="Pat" />);
    expect(screen.getByText('plain Pat')).toBeTruthy();
    await act(async () => calls[0].resolve());
    expect(screen.getByText('Hello Pat')).toBeTruthy();
  });

  it('loads once for a preload and the mounts that follow it', async () => {
    const { load, calls } = chunk();
    const Lazy = lazyComponent(load);
    const preloaded = Lazy.preload();
    render(<Lazy name="Pat" />);
    render(<Lazy name="Kai" />);
    await act(async () => {
      calls[0].resolve();
      await preloaded;
    });
    expect(screen.getByText('Hello Pat')).toBeTruthy();
    expect(screen.getByText('Hello Kai')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('loads nothing while it is not needed, and stays mounted once it was', async () => {
    const { load, calls } = chunk();
    const Lazy = lazyComponent(load, <span>loading</span>, (props) => props.isOpen === true);
    const view = render(<Lazy name="Pat" isOpen={false} />);
    expect(view.container.innerHTML).toBe('');
    await flush();
    expect(load).not.toHaveBeenCalled();
    view.rerender(<Lazy name="Pat" isOpen />);
    expect(screen.getByText('loading')).toBeTruthy();
    await act(async () => calls[0].resolve());
    view.rerender(<Lazy name="Pat" isOpen={false} />);
    expect(screen.getByText('closed Pat')).toBeTruthy();
  });

  it('shows a failed chunk as its notice, and loads it on "Try again"', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { load, calls } = chunk();
    const Lazy = lazyComponent(load, <span>loading</span>, undefined, { name: 'Greetings' });
    render(<Lazy name="Pat" />);
    await act(async () => calls[0].reject(new Error('offline')));
    expect(screen.getByRole('alert').textContent).toContain('Greetings could not be shown.');
    expect(screen.getByRole('alert').textContent).toContain('offline');
    expect(error).toHaveBeenCalledWith('Greetings could not be shown:', expect.objectContaining({ message: 'offline' }), expect.any(String));
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByText('loading')).toBeTruthy();
    await act(async () => calls[1].resolve());
    expect(screen.getByText('Hello Pat')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(load).toHaveBeenCalledTimes(2);
    error.mockRestore();
  });

  it('offers "Close" beside "Try again" when the part can be closed, on a layer of its own for a dialog', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onClose = vi.fn();
    const Dialog = lazyComponent(async (): Promise<(props: { onClose: () => void }) => null> => {
      throw new Error('no chunk');
    }, DIALOG_LOADING, undefined, { name: 'Settings' });
    const view = render(<Dialog onClose={onClose} />);
    await flush();
    expect(screen.getByRole('alert').textContent).toContain('Settings could not be shown.');
    expect(view.container.firstElementChild?.className).toContain('inset-0');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    error.mockRestore();
  });
});

describe('preloadWhenIdle', () => {
  it('preloads one part per idle moment in order, going on after a failure, until cancelled', async () => {
    const idle: (() => void)[] = [];
    vi.stubGlobal('requestIdleCallback', (callback: () => void) => idle.push(callback));
    vi.stubGlobal('cancelIdleCallback', () => undefined);
    const order: string[] = [];
    const part = (name: string, fails = false) => ({
      preload: () => {
        order.push(name);
        return fails ? Promise.reject(new Error(name)) : Promise.resolve();
      },
    });
    const cancel = preloadWhenIdle([part('hub', true), part('settings'), part('studio')]);
    expect(order).toEqual([]);
    await act(async () => idle.shift()!());
    await act(async () => idle.shift()!());
    expect(order).toEqual(['hub', 'settings']);
    cancel();
    await act(async () => idle.shift()?.());
    expect(order).toEqual(['hub', 'settings']);
    vi.unstubAllGlobals();
  });
});
