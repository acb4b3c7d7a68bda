// A view or dialog that throws while it draws takes only its own place: its notice names it and
// offers "Try again", while the sidebar, the title header and the other views go on working.
// The throwing parts are stand-ins; everything else is the real shell.
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useOfflineShell } from '../test/offline_shell';

// Set by a test: while true, the stand-ins throw as they draw.
const failing = { messages: false, feedback: false, overview: false };

vi.mock('../community/DirectMessages', () => ({
  DirectMessages: () => {
    if (failing.messages) throw new TypeError("Cannot read properties of null (reading 'toLowerCase')");
    return <section data-testid="direct-messages">conversations</section>;
  },
}));
vi.mock('../frame/dialogs/FeedbackModal', () => ({
  FeedbackModal: ({ onClose }: { onClose: () => void }) => {
    if (failing.feedback) throw new Error('bad stored value');
    return (
      <div role="dialog" aria-label="Feedback">
        <button type="button" onClick={onClose}>
          done
        </button>
      </div>
    );
  },
}));
vi.mock('../frame/title/TitleOverview', () => ({
  TitleOverview: () => {
    if (failing.overview) throw new Error('bad title record');
    return <section data-testid="title-overview">overview</section>;
  },
}));

const { AppShell } = await import('./AppShell');

useOfflineShell();

const sidebarButton = (name: RegExp) => screen.getByRole('button', { name });

describe('view boundaries', () => {
  it('a view that throws shows its notice; the sidebar still navigates, and "Try again" mounts it afresh', async () => {
    failing.messages = true;
    render(<AppShell />);
    await screen.findByTestId('title-page');
    fireEvent.click(sidebarButton(/Direct Messages/));
    const notice = await screen.findByRole('alert', {}, { timeout: 15000 });
    expect(notice.textContent).toContain('Direct Messages could not be shown.');
    expect(console.error).toHaveBeenCalledWith('Direct Messages could not be shown:', expect.any(TypeError), expect.stringContaining('DirectMessages'));

    // The rest of the page works: another view opens from the sidebar, and so does a title.
    fireEvent.click(sidebarButton(/Browse Catalog/));
    expect(await screen.findByTestId('browse-catalog', {}, { timeout: 15000 })).toBeTruthy();
    fireEvent.click(sidebarButton(/Direct Messages/));
    await screen.findByRole('alert');

    failing.messages = false;
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: 'Try again' }));
    expect(await screen.findByTestId('direct-messages')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a dialog that throws shows its notice with "Try again" and "Close"; the shell behind it stays', async () => {
    failing.feedback = true;
    render(<AppShell />);
    await screen.findByTestId('title-page');
    const openFeedback = () => fireEvent.click(screen.getByTitle('Submit feedback or bug reports for this game', { exact: true }));
    openFeedback();
    const notice = await screen.findByRole('alert', {}, { timeout: 15000 });
    expect(notice.textContent).toContain('Feedback could not be shown.');
    expect(notice.textContent).toContain('bad stored value');
    fireEvent.click(within(notice).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('title-page')).toBeTruthy();

    failing.feedback = false;
    openFeedback();
    expect(await screen.findByRole('dialog', { name: 'Feedback' })).toBeTruthy();
  });

  it("a title's page that throws keeps its header and the sidebar's library", async () => {
    failing.overview = true;
    render(<AppShell />);
    const page = await screen.findByTestId('title-page');
    expect(within(page).getByRole('alert').textContent).toMatch(/could not be shown\./);
    // The header's tabs are outside the failed part.
    expect(within(page).getAllByRole('tab').length).toBeGreaterThan(0);
    failing.overview = false;
    await act(async () => fireEvent.click(within(page).getByRole('button', { name: 'Try again' })));
    expect(await screen.findByTestId('title-overview')).toBeTruthy();
  });
});
