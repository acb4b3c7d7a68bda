// The assistant's navigation reaches the views that load on first use. The assistant and the
// views are stand-ins here: what is checked is that each lazy mount of the shell follows it.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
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

beforeAll(() => {
  // The web API is out of reach: the shell works from the built-in catalogue.
  vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')));
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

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
    expect(await screen.findByTestId(testId)).toBeTruthy();
  });

  it('a title opened from the assistant keeps the lazy view of its tab', async () => {
    render(<AppShell />);
    await screen.findByTestId('title-page');
    fireEvent.click(screen.getByTitle('Open Orvel Copilot AI Assistant', { exact: true }));
    fireEvent.click(await screen.findByRole('button', { name: 'go chat' }));
    await screen.findByTestId('community-chat');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'open vantrel' })));
    expect((await screen.findByTestId('title-page')).getAttribute('data-app-id')).toBe('vantrel');
    expect(await screen.findByTestId('community-chat')).toBeTruthy();
  });
});
