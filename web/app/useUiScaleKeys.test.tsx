import { renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { LauncherSettings } from '../frame/native/types';

const native = vi.hoisted(() => ({ saveSettings: vi.fn() }));
vi.mock('../frame/native/wrappers', () => ({ nativeSettings: { saveSettings: native.saveSettings } }));

const { useUiScaleKeys } = await import('./useUiScaleKeys');

const settings = { p4Port: 'ssl:x:1666', p4User: 'u', defaultInstallDir: '/games', theme: 'dark', uiScale: 100 } as LauncherSettings;

function pressZoomIn() {
  window.dispatchEvent(new KeyboardEvent('keydown', { key: '=', ctrlKey: true }));
}

describe('UI scale shortcuts', () => {
  beforeEach(() => {
    native.saveSettings.mockReset();
    native.saveSettings.mockResolvedValue(null);
  });

  it.each([
    { stored: true, saves: 1 },
    { stored: false, saves: 0 },
  ])('with the stored settings held: $stored, a step is saved $saves times', ({ stored, saves }) => {
    const setSettings = vi.fn();
    const hook = renderHook(() => useUiScaleKeys(settings, setSettings, stored));
    pressZoomIn();
    hook.unmount();
    expect(setSettings).toHaveBeenCalledWith(expect.objectContaining({ uiScale: expect.any(Number) }));
    expect(setSettings.mock.calls[0][0].uiScale).toBeGreaterThan(100);
    expect(native.saveSettings).toHaveBeenCalledTimes(saves);
  });
});
