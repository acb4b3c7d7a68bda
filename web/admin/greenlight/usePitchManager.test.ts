import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { PitchVersionEntry } from '../../frame/api/admin';
import { aiService } from '../../frame/ai/ai_service';
import { usePitchManager } from './usePitchManager';

const fakes = vi.hoisted(() => ({ api: { fetchAppPitchVersions: vi.fn(), createAppPitchVersion: vi.fn(), updatePitchStatus: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const app = (id: string) => ({ id, name: id.toUpperCase(), tagline: 'tag', description: 'desc', tags: ['Racing'], bannerUrl: '' }) as unknown as CatalogApp;
const LIVE: PitchVersionEntry = { pitch: { id: 'p1', appId: 'a', title: 'First', versionNumber: 1, status: 'active' }, totalVotes: 3 };

beforeEach(() => {
  for (const fn of Object.values(fakes.api)) fn.mockReset();
  fakes.api.fetchAppPitchVersions.mockResolvedValue([LIVE]);
  fakes.api.createAppPitchVersion.mockResolvedValue({});
});

describe('selection', () => {
  it('moves to the first title and reloads when the selected one leaves the list', async () => {
    const { result, rerender } = renderHook(({ apps }) => usePitchManager(apps, 'b'), { initialProps: { apps: [app('a'), app('b')] } });
    await waitFor(() => expect(fakes.api.fetchAppPitchVersions).toHaveBeenCalledWith('b'));
    rerender({ apps: [app('a')] });
    await waitFor(() => expect(result.current.selectedId).toBe('a'));
    await waitFor(() => expect(fakes.api.fetchAppPitchVersions).toHaveBeenCalledWith('a'));
    rerender({ apps: [] });
    await waitFor(() => expect(result.current.selectedId).toBe(''));
    expect(result.current.versions).toEqual([]);
  });
});

describe('create', () => {
  it('refuses blank required fields without a request', async () => {
    const { result } = renderHook(() => usePitchManager([app('a')], 'a'));
    await waitFor(() => expect(result.current.versions).toHaveLength(1));
    act(() => result.current.openCreate());
    act(() => result.current.setForm({ summary: '  ' }));
    await act(() => result.current.create());
    expect(result.current.dialogMessage).toEqual({ text: 'Title, summary, and pitch text are required', type: 'error' });
    expect(fakes.api.createAppPitchVersion).not.toHaveBeenCalled();
    expect(result.current.createOpen).toBe(true);
  });

  it('names the version computed before the call and closes the dialog', async () => {
    const { result } = renderHook(() => usePitchManager([app('a')], 'a'));
    await waitFor(() => expect(result.current.versions).toHaveLength(1));
    act(() => result.current.openCreate());
    act(() => result.current.setForm({ summary: 'S', pitchText: 'P' }));
    await act(() => result.current.create());
    expect(fakes.api.createAppPitchVersion).toHaveBeenCalledWith('a', { title: 'A - v2 Iteration', summary: 'S', pitchText: 'P', status: 'active' });
    expect(result.current.message).toEqual({ text: 'Successfully created pitch version v2!', type: 'success' });
    expect(result.current.createOpen).toBe(false);
  });

  it('the AI draft fills only the texts and sends the live version as the iteration note', async () => {
    const draft = vi.spyOn(aiService, 'generatePitchDeck').mockResolvedValue({ title: 'AI T', summary: 'AI S', pitchText: 'AI P' } as never);
    const { result } = renderHook(() => usePitchManager([app('a')], 'a'));
    await waitFor(() => expect(result.current.versions).toHaveLength(1));
    act(() => result.current.openCreate());
    act(() => result.current.setForm({ trailerUrl: 'https://v.test/t', status: 'draft' }));
    await act(() => result.current.draftWithAi());
    expect(draft).toHaveBeenCalledWith({ appName: 'A', currentTagline: 'tag', currentDescription: 'desc', tags: ['Racing'], iterationNotes: 'Iterating on version v1: First' });
    expect(result.current.form).toMatchObject({ title: 'AI T', summary: 'AI S', pitchText: 'AI P', trailerUrl: 'https://v.test/t', status: 'draft' });
    expect(result.current.dialogMessage?.text).toBe('Pitch draft generated with Orvel Copilot!');
  });
});
