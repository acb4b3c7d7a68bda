// Rules of a title's packaged builds: the storage quota bar, the upload dialog's prefill and
// fields, and the title record after an upload or an archive deletion.
import { isApiFailure, userMessage, withCause } from '../../frame/api/failures';
import type { CatalogApp, ReleaseChannel } from '../../frame/catalog/types';

export const STORAGE_QUOTA_BYTES = 10_737_418_240;

export type BarColour = 'green' | 'amber' | 'red';

export function storageBar(totalBytes: number): { widthPercent: number; colour: BarColour } {
  const ratio = totalBytes / STORAGE_QUOTA_BYTES;
  const widthPercent = Math.min(100, Math.max(1, Math.round(ratio * 100) || 0));
  const colour: BarColour = ratio > 0.9 ? 'red' : ratio > 0.7 ? 'amber' : 'green';
  return { widthPercent, colour };
}

export function summaryBytes(summary: Record<string, unknown> | null): number {
  const total = summary?.totalBytes;
  return typeof total === 'number' && Number.isFinite(total) ? total : 0;
}

export function channelsOf(app: CatalogApp): Record<string, ReleaseChannel> {
  const channels = app.packagedConfig?.channels;
  return channels && typeof channels === 'object' ? channels : {};
}

export interface UploadPrefill {
  version: string;
  buildNumber: number;
  releaseNotes: string;
  executablePath: string;
}

// An existing channel continues from its build; a new one starts at 1.0.0 and build 1.
export function uploadPrefill(app: CatalogApp, channel: string): UploadPrefill {
  const existing = Object.prototype.hasOwnProperty.call(channelsOf(app), channel) ? channelsOf(app)[channel] : undefined;
  const executablePath = app.packagedConfig?.executableRelativePath || 'Windows/Game.exe';
  if (!existing) return { version: '1.0.0', buildNumber: 1, releaseNotes: '', executablePath };
  return {
    version: existing.version,
    buildNumber: (Number(existing.buildNumber) || 0) + 1,
    releaseNotes: existing.releaseNotes || '',
    executablePath,
  };
}

// The "Add Channel" answer, or null when it opens nothing.
export function newChannelName(answer: string | null): string | null {
  const name = answer?.trim().toLowerCase() ?? '';
  return name === '' ? null : name;
}

export function isZipName(name: string): boolean {
  return name.toLowerCase().endsWith('.zip');
}

// Empty, unreadable and 0 store 1; a negative number stays, for the field's own check to stop.
export function buildNumberFrom(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) || value === 0 ? 1 : value;
}

export interface UploadedBuild {
  version: string;
  buildNumber: number;
  releaseNotes: string;
  executablePath: string;
  downloadUrl: string;
  sizeBytes: number;
  updatedAt: string;
}

// The packaged setup is switched on and points at the uploaded build; its other fields stay.
export function withUploadedBuild(app: CatalogApp, channel: string, build: UploadedBuild): CatalogApp {
  const entry: ReleaseChannel = {
    version: build.version,
    buildNumber: build.buildNumber,
    downloadUrl: build.downloadUrl,
    sizeBytes: build.sizeBytes,
    releaseNotes: build.releaseNotes,
    updatedAt: build.updatedAt,
  };
  return {
    ...app,
    packagedConfig: { ...app.packagedConfig, enabled: true, executableRelativePath: build.executablePath, channels: { ...channelsOf(app), [channel]: entry } },
  };
}

export function withoutChannel(app: CatalogApp, channel: string): CatalogApp {
  const channels = { ...channelsOf(app) };
  delete channels[channel];
  return { ...app, packagedConfig: { enabled: false, executableRelativePath: '', ...app.packagedConfig, channels } };
}

export function channelLine(channel: ReleaseChannel): string {
  return `v${channel.version} (#${channel.buildNumber})`;
}


// What the upload dialog says when an upload stops: the failed step's own words, with the cause
// after them when those words do not already say it ("Failed to upload part 2: the web service
// failed to handle the request (HTTP 502).").
export function uploadFailureText(error: unknown): string {
  if (isApiFailure(error) && !error.message.toLowerCase().includes(error.causeText.toLowerCase())) return withCause(error.message.replace(/[.!]+$/, ''), error);
  return userMessage(error, 'Upload failed');
}
