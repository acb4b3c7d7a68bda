// For tests that mount the whole shell: the web API is out of reach, so the shell works from the
// built-in catalogue, and its console is kept quiet; storage is cleared after each test.
import { cleanup } from '@testing-library/react';
import { afterEach, beforeAll, vi } from 'vitest';

export function useOfflineShell(): void {
  beforeAll(() => {
    vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')));
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    cleanup();
    localStorage.clear();
  });
}
