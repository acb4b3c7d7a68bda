import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { RootBoundary } from './RootBoundary';

afterEach(cleanup);

function Shell({ fails }: { fails: boolean }) {
  if (fails) throw new Error('the shell broke');
  return <p>shell</p>;
}

it('shows nothing of its own while nothing fails, and "Reload" in place of a blank window when the shell throws', () => {
  const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  const reload = vi.fn();
  vi.stubGlobal('location', { ...window.location, reload });
  const view = render(
    <RootBoundary>
      <Shell fails={false} />
    </RootBoundary>,
  );
  expect(view.container.innerHTML).toBe('<p>shell</p>');
  view.rerender(
    <RootBoundary>
      <Shell fails />
    </RootBoundary>,
  );
  expect(screen.getByRole('alert').textContent).toContain('The launcher ran into a problem.');
  expect(error).toHaveBeenCalledWith('The launcher page failed:', expect.objectContaining({ message: 'the shell broke' }), expect.stringContaining('Shell'));
  fireEvent.click(screen.getByRole('button', { name: 'Reload' }));
  expect(reload).toHaveBeenCalledTimes(1);
  vi.unstubAllGlobals();
  error.mockRestore();
});
