import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiFailure, networkFailure, replyFailure, timeoutFailure } from '../../frame/api/failures';
import type { BuildUploadRequest, UploadProgress } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { fakeApi, renderStudio, settle, title, user, type FakeApi } from '../testing/studio_fakes';
import { SESSION_ENDED_UPLOAD_TEXT } from './upload_draft';
import { deferred } from '../../frame/testing/deferred';
import { sessionEnd } from '../../frame/session/session_end';

const fakes = vi.hoisted(() => ({ api: {} as Record<string, unknown> }));
vi.mock('../../frame/api/client', async (original) => ({
  ...(await original<object>()),
  apiClient: new Proxy({}, { get: (_target, name: string) => fakes.api[name] }),
}));

let api: FakeApi;
beforeEach(() => {
  api = fakeApi();
  fakes.api = api;
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const release = { version: '1.2.0', buildNumber: 7, downloadUrl: 'https://dl.test/r.zip', sizeBytes: 1536, releaseNotes: 'Old notes', updatedAt: '2026-01-01T00:00:00Z' };
const packaged = (fields: Partial<CatalogApp> = {}) =>
  title('a', { ownerId: 'u1', packagedConfig: { enabled: true, executableRelativePath: 'Linux/game', defaultArgs: '-x', channels: { release } }, ...fields } as Partial<CatalogApp>);

const dialog = () => screen.getByRole('dialog', { name: 'Upload Packaged Build Archive' });
const inDialog = (label: string) => within(dialog()).getByLabelText(label) as HTMLInputElement;
const pickFile = (name: string, bytes = 3) => fireEvent.change(inDialog('Build Archive File (.zip)'), { target: { files: [new File([new Uint8Array(bytes)], name)] } });


describe('opening the upload dialog', () => {
  it('an existing channel continues from its build; the path comes from the title', async () => {
    await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    expect(within(dialog()).getByText('Target: A (RELEASE channel)')).toBeTruthy();
    expect([inDialog('Semantic Version').value, inDialog('Build Number (Integer)').value, inDialog('Executable Path inside Zip').value]).toEqual(['1.2.0', '8', 'Linux/game']);
    expect((within(dialog()).getByLabelText('Release Notes & Changelog') as HTMLTextAreaElement).value).toBe('Old notes');
  });

  it.each([
    ['  Nightly ', 'NIGHTLY'],
    ['', null],
    [null, null],
  ])('"Add Channel" answered %j opens %s', async (answer, channel) => {
    vi.spyOn(window, 'prompt').mockReturnValue(answer);
    await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Add Channel' }));
    if (!channel) {
      expect(screen.queryByRole('dialog', { name: 'Upload Packaged Build Archive' })).toBeNull();
      return;
    }
    expect(within(dialog()).getByText(`Target: A (${channel} channel)`)).toBeTruthy();
    expect([inDialog('Semantic Version').value, inDialog('Build Number (Integer)').value]).toEqual(['1.0.0', '1']);
  });

  it('a title without channels offers the first release build', async () => {
    await renderStudio({ apps: [packaged({ packagedConfig: { enabled: true, executableRelativePath: '', channels: {} } } as Partial<CatalogApp>)] });
    expect(screen.getByText('No packaged build channels uploaded yet.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Upload First Release Build (.zip)' }));
    expect(inDialog('Executable Path inside Zip').value).toBe('Windows/Game.exe');
  });
});

describe('the dialog fields', () => {
  it.each([
    ['BUILD.ZIP', true],
    ['build.rar', false],
  ])('the archive %s is accepted: %s', async (name, accepted) => {
    await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    pickFile('first.zip');
    pickFile(name);
    expect(screen.getByTestId('chosen-archive').textContent).toBe(accepted ? name : 'first.zip');
    expect(within(dialog()).queryByRole('alert')?.textContent ?? null).toBe(accepted ? null : 'Please select a valid .zip build archive.');
  });

  it.each([
    ['0', '1'],
    ['', '1'],
    ['12', '12'],
  ])('typing %j as the build number stores %s', async (typed, stored) => {
    await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    fireEvent.change(inDialog('Build Number (Integer)'), { target: { value: typed } });
    expect(inDialog('Build Number (Integer)').value).toBe(stored);
  });

  it('a negative build number or an empty version blocks the upload', async () => {
    await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    pickFile('game.zip');
    fireEvent.change(inDialog('Build Number (Integer)'), { target: { value: '-3' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Upload & Publish Build' }));
    fireEvent.change(inDialog('Build Number (Integer)'), { target: { value: '3' } });
    fireEvent.change(inDialog('Semantic Version'), { target: { value: '' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Upload & Publish Build' }));
    await settle();
    expect(api.uploadPackagedBuildChunked).not.toHaveBeenCalled();
  });
});

describe('uploadBuild', () => {
  it('shows each part while it runs, keeps a way out, then publishes the build and saves in the background', async () => {
    const run = deferred<{ downloadUrl: string; sizeBytes: number }>();
    let request: BuildUploadRequest | undefined;
    api.uploadPackagedBuildChunked.mockImplementation((given: BuildUploadRequest) => {
      request = given;
      return run.promise;
    });
    api.getR2StorageSummary.mockResolvedValueOnce({ totalBytes: 0 }).mockResolvedValue({ totalBytes: 8_053_063_680 });
    // The background save fails; nothing may reach the page as an unhandled rejection.
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onSaveApp = vi.fn(async () => Promise.reject(new Error('offline')));
    await renderStudio({ apps: [packaged()], onSaveApp });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    pickFile('game.zip', 5);
    fireEvent.change(inDialog('Executable Path inside Zip'), { target: { value: 'Linux/new-game' } });
    fireEvent.click(within(dialog()).getByLabelText(/Purge superseded build archives/));
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Upload & Publish Build' }));
    await settle();

    expect(request).toMatchObject({ appId: 'a', channel: 'release', version: '1.2.0', buildNumber: 8, executableRelativePath: 'Linux/new-game', releaseNotes: 'Old notes', purgeOld: false });
    const progress: UploadProgress = { bytesUploaded: 26_214_400, totalBytes: 26_214_401, percentage: 100, currentPart: 1, totalParts: 2 };
    await settle();
    request?.onProgress?.({ ...progress, percentage: 50 });
    await settle();
    expect(screen.getByTestId('upload-progress').textContent).toContain('Uploading Part 1 of 2...');
    expect(screen.getByTestId('upload-percentage').textContent).toBe('50%');
    expect(within(dialog()).getByRole('button', { name: 'Cancel' })).toHaveProperty('disabled', false);
    expect(within(dialog()).getByRole('button', { name: 'Close' })).toBeTruthy();
    expect(within(dialog()).getByRole('button', { name: 'Uploading to R2...' })).toHaveProperty('disabled', true);
    expect(request?.signal?.aborted).toBe(false);

    run.resolve({ downloadUrl: 'https://dl.test/new.zip', sizeBytes: 26_214_401 });
    await settle();
    expect(screen.queryByRole('dialog', { name: 'Upload Packaged Build Archive' })).toBeNull();
    const [saved, previousId] = onSaveApp.mock.calls[0] as unknown as [CatalogApp, string];
    expect(previousId).toBe('a');
    expect(saved.packagedConfig).toMatchObject({ enabled: true, executableRelativePath: 'Linux/new-game', defaultArgs: '-x' });
    expect(saved.packagedConfig?.channels?.release).toMatchObject({ version: '1.2.0', buildNumber: 8, downloadUrl: 'https://dl.test/new.zip', sizeBytes: 26_214_401, releaseNotes: 'Old notes' });
    expect(screen.getByText('v1.2.0 (#8)')).toBeTruthy();
    expect(api.getR2StorageSummary).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId('storage-used').textContent).toBe('7.50 GB / 10.00 GB');
    expect(screen.getByTestId('storage-bar').dataset.colour).toBe('amber');
    expect(console.error).toHaveBeenCalledWith('Failed to save game configuration:', expect.any(Error));
    // The form holds the build, which the web API has not confirmed.
    expect(screen.getByTestId('unsaved-mark').textContent).toBe('Unsaved changes');
  });

  it.each(['Cancel', 'Close'])('%s during a part that hangs stops the upload and closes the dialog', async (button) => {
    let signal: AbortSignal | undefined;
    api.uploadPackagedBuildChunked.mockImplementation(
      (given: BuildUploadRequest) =>
        new Promise((_, reject) => {
          signal = given.signal;
          given.signal?.addEventListener('abort', () => reject(new ApiFailure('cancelled', 'The request was cancelled.')));
        }),
    );
    const { props } = await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    pickFile('game.zip');
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Upload & Publish Build' }));
    await settle();
    expect(within(dialog()).getByRole('button', { name: 'Uploading to R2...' })).toBeTruthy();

    fireEvent.click(within(dialog()).getByRole('button', { name: button }));
    await settle();
    expect(signal?.aborted).toBe(true);
    expect(screen.queryByRole('dialog', { name: 'Upload Packaged Build Archive' })).toBeNull();
    expect(props.onSaveApp).not.toHaveBeenCalled();

    // Opened again, the dialog is fresh: no error of the cancelled upload, nothing running.
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    expect(within(dialog()).queryByRole('alert')).toBeNull();
    expect(within(dialog()).getByRole('button', { name: 'Upload & Publish Build' })).toBeTruthy();
  });

  it.each([
    ['the failed step', new Error('Failed to upload part 2'), 'Failed to upload part 2'],
    ['"Upload failed" without a message', {}, 'Upload failed'],
    ['the failed step with its cause', replyFailure(502, 'Failed to upload part 2'), 'Failed to upload part 2: the web service failed to handle the request (HTTP 502).'],
    ['no connection, never the engine\'s words', networkFailure(new TypeError('Failed to fetch')), 'The web service cannot be reached. Check the connection and try again.'],
    ['a fault of the page as "Upload failed"', new TypeError("Cannot read properties of null (reading 'etag')"), 'Upload failed'],
    ['a hung part past its deadline', timeoutFailure(36_000), 'The web service did not answer within 36 seconds. Try again later.'],
    ['a session the service no longer accepts', replyFailure(401, 'Failed to upload part 2'), 'Failed to upload part 2: the web service no longer accepts this session.'],
  ])('a failure shows %s and keeps the dialog with its values', async (_name, failure, text) => {
    api.uploadPackagedBuildChunked.mockRejectedValue(failure);
    const { props } = await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    pickFile('game.zip');
    fireEvent.change(inDialog('Semantic Version'), { target: { value: '2.0.0' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Upload & Publish Build' }));
    await settle();
    expect(within(dialog()).getByRole('alert').textContent).toBe(text);
    expect(inDialog('Semantic Version').value).toBe('2.0.0');
    expect(screen.getByTestId('chosen-archive').textContent).toBe('game.zip');
    expect(props.onSaveApp).not.toHaveBeenCalled();
  });
});

describe('deleteBuildArchive', () => {
  it('removes the channel from the title and saves it in the background', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { props } = await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Delete Archive' }));
    await settle();
    expect(window.confirm).toHaveBeenCalledWith(
      'Are you sure you want to delete the build archive for channel "release"? This will permanently delete the .zip file from Cloudflare R2 and reclaim storage space.',
    );
    expect(api.deletePackagedBuild).toHaveBeenCalledWith('a', 'release');
    expect(screen.getByText('No packaged build channels uploaded yet.')).toBeTruthy();
    const saved = vi.mocked(props.onSaveApp).mock.calls[0][0];
    expect(saved.packagedConfig).toEqual({ enabled: true, executableRelativePath: 'Linux/game', defaultArgs: '-x', channels: {} });
    expect(api.getR2StorageSummary).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['a refusal', new Error('Not your title'), 'Failed to delete build archive: Not your title.'],
    ['no connection', networkFailure(new TypeError('Failed to fetch')), 'Failed to delete build archive: the web service cannot be reached.'],
  ])('%s is said in the section, not in an alert, and the channel stays', async (_name, failure, text) => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    api.deletePackagedBuild.mockRejectedValueOnce(failure);
    const { props } = await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Delete Archive' }));
    await settle();
    expect(within(screen.getByTestId('packaged-builds')).getByRole('alert').textContent).toBe(text);
    expect(alert).not.toHaveBeenCalled();
    expect(screen.getByText('v1.2.0 (#7)')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Delete Archive' })).toHaveProperty('disabled', false);
    expect(props.onSaveApp).not.toHaveBeenCalled();

    // A deletion that then succeeds leaves no old failure behind.
    fireEvent.click(screen.getByRole('button', { name: 'Delete Archive' }));
    await settle();
    expect(screen.getByText('No packaged build channels uploaded yet.')).toBeTruthy();
    expect(within(screen.getByTestId('packaged-builds')).queryByRole('alert')).toBeNull();
  });

});

describe('the channel row', () => {
  it.each([
    ['https://dl.test/r.zip', true],
    ['javascript:alert(1)', false],
    ['http://dl.test/r.zip', false],
  ])('the download address %s is a link: %s', async (downloadUrl, link) => {
    await renderStudio({ apps: [packaged({ packagedConfig: { enabled: true, executableRelativePath: '', channels: { release: { ...release, downloadUrl } } } } as Partial<CatalogApp>)] });
    const anchor = screen.queryByRole('link', { name: downloadUrl });
    expect(anchor !== null).toBe(link);
    if (anchor) expect(anchor.getAttribute('rel')).toBe('noopener noreferrer');
    expect(screen.getByText(downloadUrl)).toBeTruthy();
  });

  it('a failed storage load keeps the previous summary', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    api.getR2StorageSummary.mockResolvedValueOnce({ totalBytes: 10_200_547_328 }).mockRejectedValueOnce(new Error('Failed to load storage summary'));
    await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Refresh storage quota' }));
    await settle();
    expect(screen.getByTestId('storage-used').textContent).toBe('9.50 GB / 10.00 GB');
    expect(screen.getByTestId('storage-bar').dataset.colour).toBe('red');
    expect(console.error).toHaveBeenCalledWith('Failed to load storage summary:', expect.any(Error));
  });
});

describe('a session that ends during an upload', () => {
  it('keeps the archive, version and notes for the account, and its dialog says why it stopped', async () => {
    api.uploadPackagedBuildChunked.mockImplementation((given: BuildUploadRequest) => new Promise((_, reject) => given.signal?.addEventListener('abort', () => reject(new ApiFailure('cancelled', 'The request was cancelled.')))));
    const first = await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    pickFile('game.zip');
    fireEvent.change(inDialog('Semantic Version'), { target: { value: '2.0.0' } });
    fireEvent.change(within(dialog()).getByLabelText('Release Notes & Changelog'), { target: { value: 'Typed notes' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Upload & Publish Build' }));
    await settle();
    // The service refuses the session: the session ends and the shell closes the studio.
    await act(() => sessionEnd.signOut('session-refused'));
    first.unmount();

    // Another account signed in later finds nothing of it.
    const other = await renderStudio({ apps: [packaged()], currentUser: user('admin', 'u2') });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    expect(inDialog('Semantic Version').value).toBe('1.2.0');
    other.unmount();

    await renderStudio({ apps: [packaged()] });
    fireEvent.click(screen.getByRole('button', { name: 'Upload Build (.zip)' }));
    expect(within(dialog()).getByRole('alert').textContent).toBe(SESSION_ENDED_UPLOAD_TEXT);
    expect(inDialog('Semantic Version').value).toBe('2.0.0');
    expect((within(dialog()).getByLabelText('Release Notes & Changelog') as HTMLTextAreaElement).value).toBe('Typed notes');
    expect(screen.getByTestId('chosen-archive').textContent).toBe('game.zip');
    // Sent again, it goes with what was kept.
    api.uploadPackagedBuildChunked.mockResolvedValue({ downloadUrl: 'https://dl.test/new.zip', sizeBytes: 3 });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Upload & Publish Build' }));
    await settle();
    expect(api.uploadPackagedBuildChunked).toHaveBeenLastCalledWith(expect.objectContaining({ version: '2.0.0', releaseNotes: 'Typed notes', file: expect.objectContaining({ name: 'game.zip' }) }));
  });
});
