// The assistant panel and the dialogs of the shell: a studio opened after the panel lies above
// it, and the panel names the title the main area shows, wherever the user goes meanwhile.
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { secretStore } from '../frame/secrets/secret_store';
import { useOfflineShell } from '../test/offline_shell';

const { AppShell } = await import('./AppShell');

useOfflineShell();

const DANA = { id: 'u-dana', email: 'dana@x.test', displayName: 'Dana Developer', globalRole: 'user', projectAccess: { vantrel: 'developer' }, tovrenBucks: 0 };
// A view's or dialog's first import is compiled on demand, which a loaded machine may take long for.
const LAZY = { timeout: 30000 };

// The stacking level of the layer an element lies in: the nearest box that sets one. The shell's
// box sets none, so these layers are stacked against each other.
function layerLevel(element: HTMLElement): number {
  for (let box: HTMLElement | null = element; box; box = box.parentElement) {
    const level = box.className.split(/\s+/).map((name) => /^z-\[?(\d+)\]?$/.exec(name)?.[1]).find((found) => found !== undefined);
    if (level !== undefined) return Number(level);
  }
  throw new Error('the element lies in no layer of its own');
}

// Dana is signed in; the web API is out of reach, which keeps her so.
beforeEach(async () => {
  localStorage.setItem('tovren_launcher_user', JSON.stringify(DANA));
  await secretStore.set('web_api_token', 'tok-dana');
});
afterEach(() => secretStore.set('web_api_token', null));

describe('the assistant panel and a studio opened after it', () => {
  it('the studio lies above the panel, and the panel follows the title the shell shows', { timeout: 90_000 }, async () => {
    render(<AppShell />);
    const page = await screen.findByTestId('title-page', {}, LAZY);
    const firstName = within(page).getByRole('heading', { level: 1 }).textContent;
    fireEvent.click(screen.getByTitle('Open Orvel Copilot AI Assistant', { exact: true }));
    const panel = await screen.findByTestId('assistant-panel', {}, LAZY);
    const named = () => within(panel).getByTestId('assistant-context-title').textContent?.trim();
    expect(named()).toBe(firstName);

    // The catalogue fills the main area: the panel names no title, not the one left behind.
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /Browse Catalog/ })));
    await screen.findByTestId('browse-catalog', {}, LAZY);
    expect(named()).toBe('Catalog / Overview');

    await act(async () => fireEvent.click(document.querySelector('button[data-app-id="vantrel"]') as HTMLElement));
    expect((await screen.findByTestId('title-page')).getAttribute('data-app-id')).toBe('vantrel');
    expect(named()).toBe('Vantrel');

    // The studio opens after the panel: above it, and the panel waits underneath, unchanged.
    fireEvent.click(document.querySelector('[data-tour-id="sidebar-studio-btn"]') as HTMLElement);
    const studio = await screen.findByRole('dialog', { name: /Studio Console/ }, LAZY);
    expect(screen.getByTestId('assistant-panel')).toBe(panel);
    expect(named()).toBe('Vantrel');
    expect(layerLevel(studio)).toBeGreaterThan(layerLevel(panel));

    // So does a dialog of the shell's own, opened from the panel's header.
    fireEvent.click(within(panel).getByTitle('Configure AI API Key & Models'));
    const settings = await screen.findByRole('dialog', { name: 'Settings' }, LAZY);
    expect(layerLevel(settings)).toBeGreaterThan(layerLevel(panel));
  });
});
