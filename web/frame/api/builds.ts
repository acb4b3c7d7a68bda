// Packaged builds (storage, deletion, the chunked upload) and launcher releases.
import { decodeOr } from '../decode/fields';
import { enc, expectOk, readTolerant, type ApiContext } from './context';
import { ApiFailure, isApiFailure, replyFailure } from './failures';
import { readList, readReply } from './read_reply';
import { LauncherReleaseRecord, ReleaseReplyRecord, StorageSummaryRecord, UploadPartRecord, UploadResultRecord, UploadStartRecord } from './records_accounts';
import type { BuildUploadRequest, BuildUploadResult, LauncherRelease } from './types';

// Every part of a build upload but the last has this size.
export const UPLOAD_PART_SIZE = 26_214_400;

function partCount(totalBytes: number): number {
  return Math.max(1, Math.ceil(totalBytes / UPLOAD_PART_SIZE));
}

// A part that went nowhere for a whole deadline: nothing more of it was sent, or, sent whole, it
// was not answered.
function stalledPart(partNumber: number, totalParts: number, timeout: ApiFailure): ApiFailure {
  const cause = `part ${partNumber} of ${totalParts} stalled: ${timeout.causeText}`;
  return new ApiFailure('unreachable', `Upload ${cause}. Try again later.`, { reason: 'timeout', causeText: cause, cause: timeout });
}

export function buildOps(ctx: ApiContext) {
  async function uploadParts(request: BuildUploadRequest, uploadId: string, key: string): Promise<BuildUploadResult> {
    const { file } = request;
    const totalBytes = file.size;
    const totalParts = partCount(totalBytes);
    const parts: { partNumber: number; etag: string }[] = [];
    let bytesUploaded = 0;
    for (let partNumber = 1; partNumber <= totalParts; partNumber++) {
      const start = (partNumber - 1) * UPLOAD_PART_SIZE;
      const end = Math.min(partNumber * UPLOAD_PART_SIZE, totalBytes);
      const chunk = file.slice(start, end);
      let response;
      try {
        response = await ctx.sendWatched(`/admin/builds/multipart/part?uploadId=${enc(uploadId)}&key=${enc(key)}&partNumber=${partNumber}`, { method: 'POST', raw: chunk, signal: request.signal });
      } catch (failure) {
        throw isApiFailure(failure, 'unreachable') && failure.reason === 'timeout' ? stalledPart(partNumber, totalParts, failure) : failure;
      }
      const body = readReply(UploadPartRecord, await readTolerant(response, `Failed to upload part ${partNumber}`), `receipt of part ${partNumber}`);
      parts.push({ partNumber, etag: body.etag });
      bytesUploaded += end - start;
      request.onProgress?.({
        bytesUploaded,
        totalBytes,
        // An empty file is done once its one empty part is acknowledged.
        percentage: totalBytes === 0 ? 100 : Math.round((bytesUploaded / totalBytes) * 100),
        currentPart: partNumber,
        totalParts,
      });
    }
    const response = await ctx.send('/admin/builds/multipart/complete', {
      method: 'POST',
      json: {
        uploadId,
        key,
        parts,
        appId: request.appId,
        channel: request.channel,
        version: request.version,
        buildNumber: request.buildNumber,
        executableRelativePath: request.executableRelativePath,
        releaseNotes: request.releaseNotes,
        purgeOld: request.purgeOld ?? true,
      },
      signal: request.signal,
    });
    return readReply(UploadResultRecord, await readTolerant(response, 'Failed to complete multipart upload'), 'uploaded build');
  }

  return {
    async getR2StorageSummary(): Promise<{ totalBytes: number; [key: string]: unknown }> {
      const response = await ctx.send('/admin/builds/storage');
      if (!response.ok) throw replyFailure(response.status, 'Failed to load storage summary');
      return readReply(StorageSummaryRecord, await response.json(), 'storage summary');
    },

    async deletePackagedBuild(appId: string, channel: string): Promise<void> {
      const response = await ctx.send(`/admin/builds/${enc(appId)}/${enc(channel)}`, { method: 'DELETE' });
      await expectOk(response, 'Failed to delete build archive');
    },

    // Parts go one after another; once the upload has started, any later failure aborts it, a
    // cancellation too (the abort itself is not cancelled).
    async uploadPackagedBuildChunked(request: BuildUploadRequest): Promise<BuildUploadResult> {
      const startResponse = await ctx.send('/admin/builds/multipart/start', {
        method: 'POST',
        json: { appId: request.appId, channel: request.channel, fileName: request.file.name, totalBytes: request.file.size },
        signal: request.signal,
      });
      const started = readReply(UploadStartRecord, await readTolerant(startResponse, 'Failed to start multipart upload'), 'upload id');
      const { uploadId, key } = started;
      try {
        return await uploadParts(request, uploadId, key);
      } catch (failure) {
        // Sent on its way, not waited for: a service that let the part hang may let the abort hang
        // too, and the caller must hear why the upload stopped at once.
        ctx.send('/admin/builds/multipart/abort', { method: 'POST', json: { uploadId, key } }).catch(() => {
          // The upload's own failure is what the caller needs to see.
        });
        throw failure;
      }
    },

    async getLatestLauncherRelease(): Promise<LauncherRelease | null> {
      try {
        const response = await ctx.send('/launcher/latest', { auth: 'never' });
        if (!response.ok) return null;
        return decodeOr(ReleaseReplyRecord, await response.json(), null)?.release ?? null;
      } catch {
        return null;
      }
    },

    async getLauncherReleases(): Promise<LauncherRelease[]> {
      try {
        const response = await ctx.send('/admin/launcher/releases');
        if (!response.ok) return [];
        return readList(LauncherReleaseRecord, await response.json(), 'releases');
      } catch {
        return [];
      }
    },

    async publishLauncherRelease(form: FormData): Promise<LauncherRelease> {
      const response = await ctx.send('/admin/launcher/publish', { method: 'POST', form });
      return readReply(ReleaseReplyRecord, await readTolerant(response, 'Failed to publish launcher release'), 'release').release;
    },
  };
}
