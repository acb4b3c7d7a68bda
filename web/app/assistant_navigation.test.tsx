// The assistant's navigation reaches the views that load on first use. The assistant and the
// views are stand-ins here: what is checked is that each lazy mount of the shell follows it.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useOfflineShell } from '../test/offline_shell';
import type { AssistantPanelProps } from '../devhub/AssistantPanel';

vi.mock('../devhub/AssistantPanel', () => ({
  AssistantPanel: ({ onNavigateView, onSelectApp }: AssistantPanelProps) => (
    <aside aria-label="Copilot AI">
      {['browse', 'greenlight', 'developer_hub', 'chat'].map((view) => (
        <button key={view} type="button" onClick={() => onNavigateView(view)}>
          go {view}
        </button>
      ))}
      <button type="button" onClick={() => onSelectApp('vantrel')}>
        open vantrel
      </button>
    </aside>
  ),
}));
vi.mock('../devhub/DeveloperHub', () => ({ DeveloperHub: ({ app }: { app: { id: string } }) => <section data-testid="developer-hub">{app.id}</section> }));

const { AppShell } = await import('./AppShell');

useOfflineShell();

describe('the assistant navigation', () => {
  it.each([
    ['browse', 'browse-catalog'],
    ['greenlight', 'greenlight-arena'],
    ['developer_hub', 'developer-hub'],
    ['chat', 'community-chat'],
  ])('"%s" opens its view', async (view, testId) => {
    render(<AppShell />);
    await screen.findByTestId('title-page');
    fireEvent.click(screen.getByTitle('Open Orvel Copilot AI Assistant', { exact: true }));
    fireEvent.click(await screen.findByRole('button', { name: `go ${view}` }));
    // A view's first import is compiled on demand, which a loaded machine may take seconds for.
    expect(await screen.findByTestId(testId, {}, { timeout: 15000 })).toBeTruthy();
  });

  it('a title opened from the assistant keeps the lazy view of its tab', async () => {
    render(<AppShell />);
    await screen.findByTestId('title-page');
    fireEvent.click(screen.getByTitle('Open Orvel Copilot AI Assistant', { exact: true }));
    fireEvent.click(await screen.findByRole('button', { name: 'go chat' }));
    await screen.findByTestId('community-chat', {}, { timeout: 15000 });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'open vantrel' })));
    expect((await screen.findByTestId('title-page')).getAttribute('data-app-id')).toBe('vantrel');
    expect(await screen.findByTestId('community-chat')).toBeTruthy();
  });
});
