import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LauncherRelease } from '../api/types';
import type { LauncherUpdateProgressPayload } from '../native/types';

const native = vi.hoisted(() => ({
  applyUpdate: vi.fn(),
  onProgress: vi.fn(),
  unlisten: vi.fn(),
  handlers: [] as ((payload: LauncherUpdateProgressPayload) => void)[],
}));

vi.mock('../native/wrappers', () => ({
  nativeUpdater: { applyUpdate: native.applyUpdate, onProgress: native.onProgress },
}));

const { UpdateModal } = await import('./UpdateModal');

const release = {
  id: 'r9',
  version: '0.2.0',
  buildNumber: 9,
  downloadUrl: 'https://downloads.tovren.invalid/launcher-0.2.0.exe',
  sizeBytes: 5 * 1024 * 1024,
  releaseNotes: 'Faster start\nNew tray menu',
  publishedAt: '',
} as LauncherRelease;

function payload(extra: Partial<LauncherUpdateProgressPayload> = {}): LauncherUpdateProgressPayload {
  return { bytesDownloaded: 1536, totalBytes: 0, stage: 'downloading', percentage: 0, error: null, ...extra };
}

function emit(extra: Partial<LauncherUpdateProgressPayload> = {}) {
  act(() => native.handlers.forEach((handler) => handler(payload(extra))));
}

function open(props: { isOpen?: boolean; release?: LauncherRelease | null } = {}) {
  const onClose = vi.fn();
  const view = render(<UpdateModal isOpen={props.isOpen ?? true} onClose={onClose} currentVersion="0.1.38" release={props.release === undefined ? release : props.release} />);
  return { onClose, view };
}

// The command of a successful update never answers; a test settles it by hand.
function pendingApply() {
  let reject: (reason: unknown) => void = () => undefined;
  native.applyUpdate.mockReturnValue(new Promise((_resolve, fail) => (reject = fail)));
  return (reason: unknown) => act(async () => reject(reason));
}

const button = (name: string) => screen.queryByRole('button', { name });

beforeEach(() => {
  vi.clearAllMocks();
  native.handlers.length = 0;
  native.onProgress.mockImplementation(async (handler: (payload: LauncherUpdateProgressPayload) => void) => {
    native.handlers.push(handler);
    return native.unlisten;
  });
});

afterEach(cleanup);

describe('UpdateModal subscription', () => {
  it('follows progress from mount while closed and stops at unmount', async () => {
    const { view } = open({ isOpen: false });
    expect(view.container.innerHTML).toBe('');
    expect(native.onProgress).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(native.handlers).toHaveLength(1));
    view.unmount();
    expect(native.unlisten).toHaveBeenCalledTimes(1);
  });

  it('stops a subscription that completes after unmount', async () => {
    let finish: (stop: () => void) => void = () => undefined;
    native.onProgress.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const { view } = open();
    view.unmount();
    await act(async () => finish(native.unlisten));
    expect(native.unlisten).toHaveBeenCalledTimes(1);
  });

  it('still offers the update when the subscription fails', async () => {
    native.onProgress.mockRejectedValue('no bridge');
    open();
    await act(async () => undefined);
    expect(button('Update & Restart Now')).not.toBeNull();
  });

  it.each([
    ['closed', false, release],
    ['without a release', true, null],
  ])('shows nothing while %s', (_name, isOpen, shown) => {
    const { view } = open({ isOpen, release: shown });
    expect(view.container.innerHTML).toBe('');
  });
});

describe('UpdateModal offer', () => {
  it('names both versions and keeps the notes line breaks', () => {
    open();
    expect(screen.getByRole('heading', { name: 'Update Available' })).not.toBeNull();
    expect(screen.getByText('v0.2.0')).not.toBeNull();
    expect(screen.getByText('Current version: v0.1.38')).not.toBeNull();
    expect(screen.getByText("What's New in v0.2.0")).not.toBeNull();
    expect(screen.getByTestId('release-notes').textContent).toBe('Faster start\nNew tray menu');
  });

  it.each([
    ['empty', ''],
    ['blank', '  \n '],
  ])('%s notes read the general line', (_name, releaseNotes) => {
    open({ release: { ...release, releaseNotes } });
    expect(screen.getByTestId('release-notes').textContent).toBe('General improvements and bug fixes.');
  });

  it('draws long notes in part, in a box that keeps their line breaks, and whole on request', () => {
    const releaseNotes = 'Fixed a crash\n'.repeat(2_000);
    open({ release: { ...release, releaseNotes } });
    const notes = screen.getByTestId('release-notes');
    expect(notes.className).toContain('whitespace-pre-wrap');
    expect(notes.firstElementChild?.textContent).toBe(releaseNotes.slice(0, 20_000));
    fireEvent.click(screen.getByRole('button', { name: 'Show the whole text' }));
    expect(notes.firstElementChild?.textContent).toBe(releaseNotes);
  });

  it.each([
    [5 * 1024 * 1024, 'Download size: 5.0 MB • Seamless in-place restart'],
    [0, null],
  ])('a release of %s bytes shows %j', (sizeBytes, line) => {
    open({ release: { ...release, sizeBytes } });
    expect(screen.queryByText(/Download size:/)?.textContent ?? null).toBe(line);
  });

  it.each(['Later', 'Close'])('%s closes the dialog', (name) => {
    const { onClose } = open();
    fireEvent.click(button(name)!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('UpdateModal applying', () => {
  it('hands the native side the checksum and size the release published', async () => {
    pendingApply();
    open({ release: { ...release, sha256: 'cd'.repeat(32) } });
    fireEvent.click(button('Update & Restart Now')!);
    expect(native.applyUpdate).toHaveBeenCalledWith(release.downloadUrl, '0.2.0', 'cd'.repeat(32), 5 * 1024 * 1024);
  });

  it('asks the native side for the release and cannot be closed meanwhile', async () => {
    pendingApply();
    open();
    fireEvent.click(button('Update & Restart Now')!);
    expect(native.applyUpdate).toHaveBeenCalledWith(release.downloadUrl, '0.2.0', null, release.sizeBytes);
    expect(screen.getByText('Please wait while the update is applied...')).not.toBeNull();
    expect(button('Close')).toBeNull();
    expect(button('Later')).toBeNull();
    expect(button('Update & Restart Now')).toBeNull();
    expect(screen.queryByText(/Download size:/)).toBeNull();
  });

  it('draws a small download at 5 % while its figure reads 2 %', () => {
    pendingApply();
    open();
    fireEvent.click(button('Update & Restart Now')!);
    expect(screen.queryByRole('progressbar')).toBeNull();
    emit({ percentage: 2.4, bytesDownloaded: 1536, totalBytes: 0 });
    expect(screen.getByText('Downloading release binary...')).not.toBeNull();
    expect(screen.getByText('2%')).not.toBeNull();
    expect(screen.getByRole('progressbar').style.width).toBe('5%');
    expect(screen.getByText('1.5 KB downloaded')).not.toBeNull();
    expect(screen.queryByText(/Total:/)).toBeNull();
  });

  it('shows the total and the restart stage as payloads arrive', () => {
    pendingApply();
    open();
    fireEvent.click(button('Update & Restart Now')!);
    emit({ percentage: 47.6, bytesDownloaded: 2 * 1024 * 1024, totalBytes: 4 * 1024 * 1024 });
    expect(screen.getByText('48%')).not.toBeNull();
    expect(screen.getByRole('progressbar').style.width).toBe('47.6%');
    expect(screen.getByText('Total: 4.0 MB')).not.toBeNull();
    emit({ stage: 'restarting', percentage: 100, bytesDownloaded: 4 * 1024 * 1024, totalBytes: 4 * 1024 * 1024 });
    expect(screen.getByText('Restarting launcher to apply update...')).not.toBeNull();
    expect(screen.getByRole('progressbar').style.width).toBe('100%');
  });

  it('keeps payloads that arrive while idle out of sight', () => {
    open();
    emit({ percentage: 60 });
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryByText('60%')).toBeNull();
  });

  it('shows a payload error and stays applying', () => {
    pendingApply();
    open();
    fireEvent.click(button('Update & Restart Now')!);
    emit({ percentage: 30, error: 'Disk is full' });
    expect(screen.getByRole('alert').textContent).toBe('Disk is full');
    expect(screen.getByText('Please wait while the update is applied...')).not.toBeNull();
    expect(button('Close')).toBeNull();
  });

  it.each([
    ['its text unchanged', 'Downloaded update file is incomplete (10 of 20 bytes).', 'Downloaded update file is incomplete (10 of 20 bytes).'],
    ['an error message', new Error('Network request failed: timed out'), 'Network request failed: timed out'],
    ['the fallback for an empty rejection', undefined, 'Failed to apply update'],
    ['the fallback for an empty message', new Error(''), 'Failed to apply update'],
  ])('a refused update shows %s and can be retried', async (_name, reason, shown) => {
    const refuse = pendingApply();
    open();
    fireEvent.click(button('Update & Restart Now')!);
    emit({ stage: 'restarting', percentage: 100 });
    await refuse(reason);
    expect(screen.getByRole('alert').textContent).toBe(shown);
    expect(button('Later')).not.toBeNull();
    expect(button('Close')).not.toBeNull();
    expect(screen.queryByRole('progressbar')).toBeNull();

    pendingApply();
    fireEvent.click(button('Update & Restart Now')!);
    expect(screen.queryByRole('alert')).toBeNull();
    // The last attempt's figures are not shown again.
    expect(screen.queryByText('Restarting launcher to apply update...')).toBeNull();
    expect(native.applyUpdate).toHaveBeenCalledTimes(2);
  });
});
