import { describe, expect, it, vi } from 'vitest';
import { harness } from '../testing/api_fakes';
import { UPLOAD_PART_SIZE } from './builds';
import type { FetchLike, ProgressFetch } from './deadline';
import type { UploadProgress } from './types';

// A file of the given size whose parts are cheap to make.
function sizedFile(size: number) {
  return {
    name: 'build.zip',
    size,
    slice: (start: number, end: number) => new Blob([new Uint8Array(end - start)]),
  } as unknown as File;
}

function uploadHarness(failPart?: { part: number; status: number; body: unknown }) {
  const h = harness();
  h.reply((r) => {
    if (r.path === '/admin/builds/multipart/start') return { body: { uploadId: 'up 1', key: 'k/1' } };
    const part = /partNumber=(\d+)/.exec(r.path);
    if (part) {
      if (failPart && Number(part[1]) === failPart.part) return { status: failPart.status, body: failPart.body };
      return { body: { etag: `e${part[1]}` } };
    }
    if (r.path === '/admin/builds/multipart/complete') return { body: { downloadUrl: 'https://dl/x.zip', sizeBytes: 1 } };
    return { body: {} };
  });
  return h;
}

const request = (size: number, progress: UploadProgress[]) => ({
  appId: 'vantrel',
  channel: 'playtest',
  file: sizedFile(size),
  version: '0.0.63',
  buildNumber: 63,
  executableRelativePath: 'Vantrel/Vantrel',
  releaseNotes: 'n',
  onProgress: (p: UploadProgress) => progress.push(p),
});

describe('chunked build upload', () => {
  it.each([
    [0, [0]],
    [1, [1]],
    [UPLOAD_PART_SIZE, [UPLOAD_PART_SIZE]],
    [UPLOAD_PART_SIZE + 1, [UPLOAD_PART_SIZE, 1]],
    [3 * UPLOAD_PART_SIZE, [UPLOAD_PART_SIZE, UPLOAD_PART_SIZE, UPLOAD_PART_SIZE]],
  ])('a file of %i bytes goes in parts of %j', async (size, partSizes) => {
    const progress: UploadProgress[] = [];
    const h = uploadHarness();
    const result = await h.client.uploadPackagedBuildChunked(request(size, progress));
    expect(result).toEqual({ downloadUrl: 'https://dl/x.zip', sizeBytes: 1 });
    const parts = h.calls.filter((c) => c.path.includes('/part?'));
    expect(parts.map((c) => (c.rawBody as Blob).size)).toEqual(partSizes);
    expect(parts.every((c) => c.headers['Content-Type'] === 'application/octet-stream')).toBe(true);
    expect(parts[0].path).toBe('/admin/builds/multipart/part?uploadId=up%201&key=k%2F1&partNumber=1');
    expect(progress.map((p) => [p.currentPart, p.totalParts])).toEqual(partSizes.map((_, i) => [i + 1, partSizes.length]));
    expect(progress.at(-1)).toMatchObject({ bytesUploaded: size, totalBytes: size, percentage: 100 });
    const complete = h.calls.at(-1);
    expect(complete?.path).toBe('/admin/builds/multipart/complete');
    expect(complete?.body).toMatchObject({
      uploadId: 'up 1',
      key: 'k/1',
      parts: partSizes.map((_, i) => ({ partNumber: i + 1, etag: `e${i + 1}` })),
      purgeOld: true,
      buildNumber: 63,
    });
  });

  it.each([
    [0, [100]],
    [1, [100]],
    [60 * 1024 * 1024, [42, 83, 100]],
  ])('a file of %i bytes reports the percentages %j', async (size, percentages) => {
    const progress: UploadProgress[] = [];
    await uploadHarness().client.uploadPackagedBuildChunked(request(size, progress));
    expect(progress.map((p) => p.percentage)).toEqual(percentages);
  });

  it('a refused part aborts the upload and sends nothing more', async () => {
    const progress: UploadProgress[] = [];
    const h = uploadHarness({ part: 3, status: 500, body: { error: 'x' } });
    await expect(h.client.uploadPackagedBuildChunked(request(5 * UPLOAD_PART_SIZE, progress))).rejects.toHaveProperty('message', 'x');
    expect(h.calls.map((c) => c.path.replace(/\?.*partNumber=/, '#'))).toEqual([
      '/admin/builds/multipart/start',
      '/admin/builds/multipart/part#1',
      '/admin/builds/multipart/part#2',
      '/admin/builds/multipart/part#3',
      '/admin/builds/multipart/abort',
    ]);
    expect(h.calls.at(-1)?.body).toEqual({ uploadId: 'up 1', key: 'k/1' });
    expect(progress.map((p) => p.percentage)).toEqual([20, 40]);
  });

  it('a part without an error text fails with its number', async () => {
    const h = uploadHarness({ part: 2, status: 502, body: '<html>' });
    await expect(h.client.uploadPackagedBuildChunked(request(2 * UPLOAD_PART_SIZE, []))).rejects.toHaveProperty(
      'message',
      'Failed to upload part 2',
    );
    expect(h.calls.at(-1)?.path).toBe('/admin/builds/multipart/abort');
  });

  it('a refused start aborts nothing', async () => {
    const h = harness();
    h.reply(() => ({ status: 403, body: 'no' }));
    await expect(h.client.uploadPackagedBuildChunked(request(10, []))).rejects.toHaveProperty('message', 'Failed to start multipart upload');
    expect(h.calls.length).toBe(1);
  });

  it('a failed completion aborts and reports the completion failure even when the abort fails', async () => {
    const h = harness();
    h.reply((r) => {
      if (r.path.endsWith('/start')) return { body: { uploadId: 'u', key: 'k' } };
      if (r.path.endsWith('/complete')) return { status: 500, body: {} };
      if (r.path.endsWith('/abort')) return { throws: new TypeError('Failed to fetch') };
      return { body: { etag: 'e' } };
    });
    await expect(h.client.uploadPackagedBuildChunked(request(1, []))).rejects.toHaveProperty('message', 'Failed to complete multipart upload');
    expect(h.calls.at(-1)?.path).toBe('/admin/builds/multipart/abort');
  });

  it.each([
    // A deadline far off, so that only the cancel can end the part.
    ['the caller cancels', 60_000, (stop: AbortController) => stop.abort(), { kind: 'cancelled', message: 'The request was cancelled.' }],
    ['the deadline passes', 30, () => undefined, { kind: 'unreachable', reason: 'timeout' }],
  ])('a part that hangs ends when %s: the upload is aborted and nothing more is sent', async (_name, deadlineMs, act, failure) => {
    const h = harness({ deadlineMs });
    h.reply((r) => {
      if (r.path.endsWith('/start')) return { body: { uploadId: 'u', key: 'k' } };
      if (r.path.includes('partNumber=2')) return { hangs: true };
      if (r.path.endsWith('/abort')) return { body: {} };
      return { body: { etag: 'e' } };
    });
    const stop = new AbortController();
    const progress: UploadProgress[] = [];
    // The hung part is one byte: its deadline is the base one, not the four minutes of a full part.
    const upload = h.client.uploadPackagedBuildChunked({ ...request(UPLOAD_PART_SIZE + 1, progress), signal: stop.signal });
    // Heard from the start: a short deadline may pass while the hung part is still waited for.
    const outcome = upload.then(() => 'settled without a failure', (error: unknown) => error);
    await vi.waitFor(() => expect(h.calls.some((c) => c.path.includes('partNumber=2'))).toBe(true));
    act(stop);
    expect(await outcome).toMatchObject(failure);
    expect(h.calls.map((c) => c.path.replace(/\?.*partNumber=/, '#'))).toEqual([
      '/admin/builds/multipart/start',
      '/admin/builds/multipart/part#1',
      '/admin/builds/multipart/part#2',
      '/admin/builds/multipart/abort',
    ]);
    expect(progress.map((p) => p.currentPart)).toEqual([1]);
  });

  // A full part has minutes to go at the slowest link it is given time for; a part that stops
  // moving says so within the base deadline all the same.
  const STALLED = 'Upload part 2 of 3 stalled: the web service did not answer within 30 seconds. Try again later.';
  // how the parts go → when the upload fails: 30 s after part 2 last moved
  it.each<[string, (fetch: FetchLike) => ProgressFetch, number]>([
    ['goes whole and is never answered', (fetch) => (url, init, sent) => {
      sent();
      return fetch(url, init);
    }, 30_000],
    // Each part sends a piece every 20 s for a minute: part 2 last moves at 2 minutes.
    ['stops after a few pieces', (fetch) => async (url, init, sent) => {
      for (let piece = 0; piece < 3; piece++) {
        await new Promise((resolve) => setTimeout(resolve, 20_000));
        sent();
      }
      return fetch(url, init);
    }, 150_000],
  ])('a full part that %s fails within the base deadline of its last progress', async (_name, sending, failsAtMs) => {
    vi.useFakeTimers();
    try {
      const h = harness({ sending });
      h.reply((r) => {
        if (r.path.endsWith('/start')) return { body: { uploadId: 'u', key: 'k' } };
        if (r.path.includes('partNumber=2')) return { hangs: true };
        return { body: { etag: 'e' } };
      });
      let failure: unknown = null;
      void h.client.uploadPackagedBuildChunked(request(3 * UPLOAD_PART_SIZE, [])).catch((error: unknown) => (failure = error));
      await vi.advanceTimersByTimeAsync(failsAtMs - 1_000);
      expect(failure).toBeNull();
      await vi.advanceTimersByTimeAsync(2_000);
      expect(failure).toMatchObject({ kind: 'unreachable', reason: 'timeout', message: STALLED });
      expect(h.calls.at(-1)?.path).toBe('/admin/builds/multipart/abort');
    } finally {
      vi.useRealTimers();
    }
  });

  it('a slow part that keeps sending is waited for, however long it takes', async () => {
    vi.useFakeTimers();
    try {
      // Two minutes for the part, a piece every 20 seconds.
      const h = harness({ sending: (fetch) => async (url, init, sent) => {
        for (let piece = 0; piece < 6; piece++) {
          await new Promise((resolve) => setTimeout(resolve, 20_000));
          sent();
        }
        return fetch(url, init);
      } });
      h.reply((r) => (r.path.endsWith('/start') ? { body: { uploadId: 'u', key: 'k' } } : r.path.endsWith('/complete') ? { body: { downloadUrl: 'https://dl/x.zip', sizeBytes: 1 } } : { body: { etag: 'e' } }));
      const outcome = h.client.uploadPackagedBuildChunked(request(UPLOAD_PART_SIZE, []));
      await vi.advanceTimersByTimeAsync(130_000);
      await expect(outcome).resolves.toEqual({ downloadUrl: 'https://dl/x.zip', sizeBytes: 1 });
    } finally {
      vi.useRealTimers();
    }
  });
});
