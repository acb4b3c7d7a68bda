// The shell's first load is the one main.tsx started before the first frame: shown at once when it
// came in time, else awaited; later loads ask again.
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { libraryFirstChannel, type LibraryFirst } from '../frame/catalog/library_first';
import type { CatalogApp } from '../frame/catalog/types';
import type { AppLocalState, LauncherSettings } from '../frame/native/types';
import type { FirstShellLoad } from './useShellData';

const fetchApps = vi.fn<(onFirst?: (first: LibraryFirst) => void) => Promise<CatalogApp[]>>();
const localApps = vi.fn<() => CatalogApp[]>(() => []);
const getSettings = vi.fn<() => Promise<unknown>>();
const getAppStates = vi.fn<() => Promise<unknown>>();
const saveSettings = vi.fn<(settings: LauncherSettings) => Promise<void>>(async () => undefined);
vi.mock('../frame/api/client', () => ({ apiClient: { fetchApps: (onFirst?: (first: LibraryFirst) => void) => fetchApps(onFirst), localApps: () => localApps() } }));
vi.mock('../frame/native/wrappers', () => ({
  nativeSettings: { getSettings: () => getSettings(), getAppStates: () => getAppStates(), saveSettings: (settings: LauncherSettings) => saveSettings(settings) },
}));

const { readShellData, useShellData } = await import('./useShellData');

const app = (id: string) => ({ id, name: id }) as CatalogApp;
const stored = { p4Port: 'ssl:p4:1666', uiScale: 110 } as LauncherSettings;
const state = (appId: string) => ({ appId }) as AppLocalState;

afterEach(() => {
  vi.clearAllMocks();
  saveSettings.mockImplementation(async () => undefined);
});

describe('useShellData', () => {
  it('serves the first load from the reads started early and asks again for the next', async () => {
    const early = { apps: Promise.resolve([app('early')]), settings: Promise.resolve(stored), states: Promise.resolve({ early: state('early') }) };
    fetchApps.mockResolvedValue([app('later')]);
    getSettings.mockResolvedValue(stored);
    getAppStates.mockResolvedValue({ later: state('later') });
    const onCatalogLoaded = vi.fn();
    const pending = readShellData(early as never, 100, null);
    const { result } = renderHook(() => useShellData({ current: null }, onCatalogLoaded, { data: null, pending }));
    expect(result.current.loading).toBe(true);

    await act(() => result.current.loadShellData());
    expect(fetchApps).not.toHaveBeenCalled();
    expect(result.current.apps.map((a) => a.id)).toEqual(['early']);
    expect(Object.keys(result.current.appStates)).toEqual(['early']);
    expect(result.current.settings.uiScale).toBe(110);
    expect(result.current.loading).toBe(false);

    await act(() => result.current.loadShellData());
    expect(fetchApps).toHaveBeenCalledTimes(1);
    expect(result.current.apps.map((a) => a.id)).toEqual(['later']);
    expect(Object.keys(result.current.appStates)).toEqual(['later']);
    expect(onCatalogLoaded).toHaveBeenCalledTimes(2);
  });

  it('holds a first load that came before the first frame from its first render, and reads nothing more for it', async () => {
    const data = await readShellData(
      { apps: Promise.resolve([app('first')]), settings: Promise.resolve(stored), states: Promise.resolve({ first: state('first') }) } as never,
      100,
      null,
    );
    const onCatalogLoaded = vi.fn();
    const { result } = renderHook(() => useShellData({ current: null }, onCatalogLoaded, { data, pending: Promise.resolve(data) }));
    expect(result.current.loading).toBe(false);
    expect(result.current.apps.map((a) => a.id)).toEqual(['first']);
    expect(result.current.settings.p4Port).toBe('ssl:p4:1666');
    expect(result.current.settingsStored).toBe(true);
    expect(Object.keys(result.current.appStates)).toEqual(['first']);

    await act(() => result.current.loadShellData());
    expect(fetchApps).not.toHaveBeenCalled();
    expect(onCatalogLoaded).not.toHaveBeenCalled();
    expect(result.current.apps.map((a) => a.id)).toEqual(['first']);
  });

  it('keeps what came before a failed read, and leaves the stored settings alone when they could not be read', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const data = await readShellData(
      { apps: Promise.resolve([app('kept')]), settings: Promise.reject(new Error('unreadable')), states: Promise.resolve({}) } as never,
      100,
      null,
    );
    expect(data).toEqual({ apps: [app('kept')], settings: null, states: null });
    const { result } = renderHook(() => useShellData({ current: null }, vi.fn(), { data, pending: Promise.resolve(data) }));
    expect(result.current.settingsStored).toBe(false);
    expect(result.current.apps.map((a) => a.id)).toEqual(['kept']);
  });

  it('asks for the settings and states while the catalogue is still on its way, and applies nothing of a failed load', async () => {
    let failCatalogue: (error: Error) => void = () => undefined;
    fetchApps.mockReturnValue(new Promise((_, reject) => (failCatalogue = reject)));
    getSettings.mockRejectedValue(new Error('settings unreadable'));
    getAppStates.mockResolvedValue({ kept: state('kept') });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { result } = renderHook(() => useShellData({ current: null }, vi.fn()));

    let load: Promise<void> = Promise.resolve();
    act(() => {
      load = result.current.loadShellData();
    });
    expect(getSettings).toHaveBeenCalledTimes(1);
    expect(getAppStates).toHaveBeenCalledTimes(1);
    await act(async () => {
      failCatalogue(new Error('offline'));
      await load;
    });
    expect(result.current.apps).toEqual([]);
    expect(result.current.appStates).toEqual({});
    expect(result.current.loading).toBe(false);
  });

  it('takes new settings only after the launcher wrote them; a failed write rejects and changes nothing shown', async () => {
    const data = { apps: [app('a')], settings: stored, states: {} };
    const { result } = renderHook(() => useShellData({ current: null }, vi.fn(), { data, pending: Promise.resolve(data) }));
    const full = new Error('Failed to write launcher_settings.json: No space left on device (os error 28)');
    saveSettings.mockRejectedValueOnce(full);
    let failed: unknown = null;
    await act(() => result.current.onSaveSettings({ ...stored, p4Port: 'ssl:new:1666' }).catch((error: unknown) => void (failed = error)));
    expect(failed).toBe(full);
    expect(result.current.settings.p4Port).toBe('ssl:p4:1666');

    await act(() => result.current.onSaveSettings({ ...stored, p4Port: 'ssl:new:1666' }));
    expect(result.current.settings.p4Port).toBe('ssl:new:1666');
  });

  it('of two writes answering out of order the later one is shown', async () => {
    const data = { apps: [], settings: stored, states: {} };
    const { result } = renderHook(() => useShellData({ current: null }, vi.fn(), { data, pending: Promise.resolve(data) }));
    let firstDone: () => void = () => undefined;
    saveSettings.mockImplementationOnce(() => new Promise<void>((resolve) => (firstDone = resolve)));
    let first: Promise<void> = Promise.resolve();
    act(() => {
      first = result.current.onSaveSettings({ ...stored, uiScale: 90 });
    });
    await act(() => result.current.onSaveSettings({ ...stored, uiScale: 120 }));
    await act(async () => {
      firstDone();
      await first;
    });
    expect(result.current.settings.uiScale).toBe(120);
  });

  it('a failed write of the adjusted settings at start still lets the per-title states be read', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    saveSettings.mockRejectedValue(new Error('No space left on device'));
    const user = { id: 'u1', displayName: 'Pat', email: 'pat@x.test' } as never;
    const data = await readShellData(
      { apps: Promise.resolve([app('kept')]), settings: Promise.resolve({ ...stored, p4User: '' }), states: Promise.resolve({ kept: state('kept') }) } as never,
      100,
      user,
    );
    expect(saveSettings).toHaveBeenCalledTimes(1);
    expect(data.apps).toEqual([app('kept')]);
    expect(data.settings?.p4Port).toBe('ssl:p4:1666');
    expect(data.states).toEqual({ kept: state('kept') });
  });

  describe("a long catalogue's first screen", () => {
    const long = Array.from({ length: 600 }, (_, index) => app(`t${index}`));
    const shown: LibraryFirst = { rows: long.slice(0, 40), total: 600, followed: 0, grants: [] };

    it.each(['the first load, told before the first render', 'a later load'])('is held while %s reads the rest, and goes with the whole list', async (which) => {
      getSettings.mockResolvedValue(stored);
      getAppStates.mockResolvedValue({});
      let finish: (apps: CatalogApp[]) => void = () => undefined;
      const whole = new Promise<CatalogApp[]>((resolve) => (finish = resolve));
      const library = libraryFirstChannel();
      let first: FirstShellLoad | undefined;
      if (which === 'a later load') {
        fetchApps.mockImplementation((onFirst) => {
          onFirst?.(shown);
          return whole;
        });
      } else {
        library.tell(shown);
        first = { data: null, pending: readShellData({ apps: whole, settings: Promise.resolve(stored), states: Promise.resolve({}) } as never, 100, null), library };
      }
      const { result } = renderHook(() => useShellData({ current: null }, vi.fn(), first));
      let load: Promise<void> = Promise.resolve();
      act(() => {
        load = result.current.loadShellData();
      });
      await vi.waitFor(() => expect(result.current.libraryFirst).toBe(shown));
      expect(result.current.apps).toEqual([]);
      expect(result.current.loading).toBe(true);
      await act(async () => {
        finish(long);
        await load;
      });
      expect(result.current.libraryFirst).toBeNull();
      expect(result.current.apps).toBe(long);
    });

    it("takes the place of this machine's copy shown while the service was slow", async () => {
      vi.useFakeTimers();
      try {
        localApps.mockReturnValue([app('copy')]);
        getSettings.mockResolvedValue(stored);
        getAppStates.mockResolvedValue({});
        let tell: (first: LibraryFirst) => void = () => undefined;
        let finish: (apps: CatalogApp[]) => void = () => undefined;
        fetchApps.mockImplementation((onFirst) => {
          tell = onFirst ?? tell;
          return new Promise((resolve) => (finish = resolve));
        });
        const { result } = renderHook(() => useShellData({ current: null }, vi.fn()));
        let load: Promise<void> = Promise.resolve();
        act(() => {
          load = result.current.loadShellData();
        });
        await act(() => vi.advanceTimersByTimeAsync(3_000));
        expect(result.current.apps.map((a) => a.id)).toEqual(['copy']);
        expect(result.current.catalogStalled).toBe(true);
        act(() => tell(shown));
        expect(result.current.libraryFirst).toBe(shown);
        await act(async () => {
          finish(long);
          await load;
        });
        expect(result.current.libraryFirst).toBeNull();
        expect(result.current.apps).toBe(long);
        expect(result.current.catalogStalled).toBe(false);
      } finally {
        vi.useRealTimers();
      }
    });

    it("goes at once when the account's session ends", async () => {
      fetchApps.mockImplementation((onFirst) => {
        onFirst?.(shown);
        return new Promise(() => undefined);
      });
      getSettings.mockResolvedValue(stored);
      getAppStates.mockResolvedValue({});
      const { result } = renderHook(() => useShellData({ current: null }, vi.fn()));
      act(() => void result.current.loadShellData());
      await vi.waitFor(() => expect(result.current.libraryFirst).toBe(shown));
      act(() => result.current.forgetAccount());
      expect(result.current.libraryFirst).toBeNull();
    });
  });
});
