import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { PitchVersionEntry } from '../../frame/api/admin';
import { networkFailure, replyFailure } from '../../frame/api/failures';
import { deferred } from '../../frame/testing/deferred';
import { PitchManager } from './PitchManager';

const fakes = vi.hoisted(() => ({ api: { fetchAppPitchVersions: vi.fn(), createAppPitchVersion: vi.fn(), updatePitchStatus: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const app = { id: 'a', name: 'Alpha', tagline: 'tag', description: 'desc', tags: [], bannerUrl: '' } as unknown as CatalogApp;
const LIVE: PitchVersionEntry = { pitch: { id: 'p1', appId: 'a', title: 'First', summary: 'S1', pitchText: 'P1', versionNumber: 1, status: 'active' }, totalVotes: 3 };

async function settle() {
  for (let i = 0; i < 4; i += 1) await act(async () => undefined);
}

async function openDialog() {
  render(<PitchManager apps={[app]} initialAppId="a" />);
  await settle();
  fireEvent.click(screen.getByRole('button', { name: 'Create Pitch Iteration (v2)' }));
  return () => screen.getByRole('dialog', { name: 'Create Pitch Iteration v2' });
}

beforeEach(() => {
  for (const fn of Object.values(fakes.api)) fn.mockReset();
  fakes.api.fetchAppPitchVersions.mockResolvedValue([LIVE]);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('publishing a pitch version', () => {
  it.each([
    ['no connection', networkFailure(new TypeError('Failed to fetch')), 'Failed to create pitch version: the web service cannot be reached.'],
    ['a failing service', replyFailure(502, 'Failed to create pitch version'), 'Failed to create pitch version: the web service failed to handle the request (HTTP 502).'],
    ['a refusal in its own words', new Error('Pitch text too long'), 'Failed to create pitch version: Pitch text too long.'],
  ])('a failure (%s) is said inside the dialog, which stays with its texts', async (_name, failure, text) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    fakes.api.createAppPitchVersion.mockRejectedValueOnce(failure);
    const dialog = await openDialog();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Publish Pitch v2' }));
    await settle();
    expect(within(dialog()).getByTestId('pitch-dialog-message').textContent).toBe(text);
    expect(screen.queryByTestId('pitch-message')).toBeNull();
    expect(alert).not.toHaveBeenCalled();
    expect(document.body.textContent).not.toContain('Failed to fetch');
    expect((within(dialog()).getByLabelText(/Summary Hook/) as HTMLTextAreaElement).value).toBe('S1');
    expect(within(dialog()).getByRole('button', { name: 'Publish Pitch v2' })).toHaveProperty('disabled', false);
  });

  it('a success closes the dialog and says so on the page', async () => {
    fakes.api.createAppPitchVersion.mockResolvedValueOnce({});
    const dialog = await openDialog();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Publish Pitch v2' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByTestId('pitch-message').textContent).toBe('Successfully created pitch version v2!');
  });

  it('Cancel stays usable while publishing; a failure arriving afterwards shows nowhere', async () => {
    const reply = deferred<never>();
    fakes.api.createAppPitchVersion.mockReturnValueOnce(reply.promise);
    const dialog = await openDialog();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Publish Pitch v2' }));
    await settle();
    expect(within(dialog()).getByRole('button', { name: 'Publishing Pitch...' })).toHaveProperty('disabled', true);
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Create Pitch Iteration (v2)' }));
    reply.reject(networkFailure(new TypeError('Failed to fetch')));
    await settle();
    expect(screen.queryByTestId('pitch-dialog-message')).toBeNull();
    expect(screen.queryByTestId('pitch-message')).toBeNull();
    expect(within(dialog()).getByRole('button', { name: 'Publish Pitch v2' })).toHaveProperty('disabled', false);
  });
});

describe('long texts of a pitch version', () => {
  it('a long summary shows its start, and a long written feedback draws in part until asked for whole', async () => {
    const summary = 's'.repeat(25_000);
    const feedbackText = 'Loved the ropes.\n'.repeat(2_000);
    fakes.api.fetchAppPitchVersions.mockResolvedValue([{ ...LIVE, pitch: { ...LIVE.pitch, summary }, recentVotes: [{ id: 'v1', userDisplayName: 'Pat', choice: 'would_play', feedbackText }] }]);
    render(<PitchManager apps={[app]} initialAppId="a" />);
    await settle();
    const version = screen.getByTestId('pitch-version-1');
    expect(within(version).getByText(/^s+$/).textContent).toHaveLength(20_000);
    fireEvent.click(within(version).getByRole('button', { name: 'Feedback (1)' }));
    const show = within(version).getByRole('button', { name: 'Show the whole text' });
    const quoted = show.closest('p')!;
    expect(quoted.textContent).toBe(`"${feedbackText.slice(0, 20_000)}Show the whole text"`);
    fireEvent.click(show);
    expect(quoted.textContent).toBe(`"${feedbackText}"`);
  });
});
