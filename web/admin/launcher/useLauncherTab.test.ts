import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useLauncherTab } from './useLauncherTab';

const fakes = vi.hoisted(() => ({ api: { getLauncherReleases: vi.fn(), publishLauncherRelease: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

beforeEach(() => {
  fakes.api.getLauncherReleases.mockReset().mockResolvedValue([]);
  fakes.api.publishLauncherRelease.mockReset();
});

describe('publish', () => {
  it('clears the file but keeps the fields, and names the returned release', async () => {
    fakes.api.publishLauncherRelease.mockResolvedValue({ version: '0.3.0', buildNumber: 9 });
    const { result } = renderHook(() => useLauncherTab());
    act(() => {
      result.current.setVersion('0.3.0');
      result.current.setBuildNumber(9);
      result.current.setFile(new File(['x'], 'a.exe'));
    });
    await act(async () => expect(await result.current.publish()).toBe(true));
    expect(result.current.message).toEqual({ text: 'Published release v0.3.0 (Build #9) successfully!', type: 'success' });
    expect(result.current.file).toBeNull();
    expect([result.current.version, result.current.buildNumber]).toEqual(['0.3.0', 9]);
    expect(fakes.api.getLauncherReleases).toHaveBeenCalled();
  });

  it('keeps the file after a refusal', async () => {
    fakes.api.publishLauncherRelease.mockRejectedValue(new Error('Version is required'));
    const { result } = renderHook(() => useLauncherTab());
    const file = new File(['x'], 'a.exe');
    act(() => result.current.setFile(file));
    await act(async () => expect(await result.current.publish()).toBe(false));
    expect(result.current.file).toBe(file);
    expect(result.current.message).toEqual({ text: 'Version is required', type: 'error' });
  });

  it('sends nothing without a file', async () => {
    const { result } = renderHook(() => useLauncherTab());
    await act(() => result.current.publish());
    expect(fakes.api.publishLauncherRelease).not.toHaveBeenCalled();
  });
});
