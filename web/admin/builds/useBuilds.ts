// Builds of the title in the editor: the storage summary, the upload dialog and its chunked
// upload, and the deletion of a channel's archive. Both store the changed title in the
// background.
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { apiClient } from '../../frame/api/client';
import { messageOrFallback } from '../../frame/auth/auth_rules';
import type { CatalogApp, JsonObject, UploadProgress } from '../../frame';
import type { TitleEditor } from '../titles/useTitleEditor';
import { isZipName, uploadPrefill, withoutChannel, withUploadedBuild } from './build_rules';

type Editor = Pick<TitleEditor, 'formRef' | 'selectedIdRef' | 'setTitleForm'>;

export function useBuilds(editor: Editor, onSaveApp: (app: CatalogApp, previousId?: string | null) => Promise<void>) {
  const [summary, setSummary] = useState<JsonObject | null>(null);
  const [storageLoading, setStorageLoading] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [targetChannel, setTargetChannel] = useState('release');
  const [file, setFile] = useState<File | null>(null);
  const [version, setVersion] = useState('1.0.0');
  const [buildNumber, setBuildNumber] = useState(1);
  const [executablePath, setExecutablePath] = useState('Windows/Game.exe');
  const [releaseNotes, setReleaseNotes] = useState('');
  const [purgeOld, setPurgeOld] = useState(true);
  const [uploading, setUploading] = useState(false);
  const [progress, setProgress] = useState<UploadProgress | null>(null);
  const [uploadError, setUploadError] = useState<string | null>(null);
  const [dragOver, setDragOver] = useState(false);
  const [deletingChannel, setDeletingChannel] = useState<string | null>(null);

  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  const save = useRef(onSaveApp);
  save.current = onSaveApp;

  // The title reaches the web API in the background; the form keeps the change either way.
  const saveInBackground = (app: CatalogApp) => {
    save.current(app, editor.selectedIdRef.current ?? null).catch((error: unknown) => console.error('Failed to save game configuration:', error));
  };

  const loadStorageSummary = useCallback(async () => {
    setStorageLoading(true);
    try {
      const result = await apiClient.getR2StorageSummary();
      if (alive.current) setSummary(result);
    } catch (error) {
      console.error('Failed to load storage summary:', error);
    } finally {
      if (alive.current) setStorageLoading(false);
    }
  }, []);

  const openBuildUpload = (channel: string) => {
    const prefill = uploadPrefill(editor.formRef.current, channel);
    setTargetChannel(channel);
    setVersion(prefill.version);
    setBuildNumber(prefill.buildNumber);
    setReleaseNotes(prefill.releaseNotes);
    setExecutablePath(prefill.executablePath);
    setFile(null);
    setProgress(null);
    setUploadError(null);
    setDialogOpen(true);
  };

  // The first of a dropped or picked set; anything but a zip keeps the previous choice.
  const chooseFile = (files: FileList | File[] | null) => {
    const first = files?.[0];
    if (!first) return;
    if (isZipName(first.name)) {
      setFile(first);
      setUploadError(null);
    } else {
      setUploadError('Please select a valid .zip build archive.');
    }
  };

  const uploadBuild = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!file) {
      setUploadError('Please select a .zip build archive to upload.');
      return;
    }
    const form = editor.formRef.current;
    const channel = targetChannel;
    const fields = { version, buildNumber, releaseNotes, executablePath };
    setUploading(true);
    setUploadError(null);
    try {
      const result = await apiClient.uploadPackagedBuildChunked({
        appId: form.id,
        channel,
        file,
        version: fields.version,
        buildNumber: fields.buildNumber,
        executableRelativePath: fields.executablePath,
        releaseNotes: fields.releaseNotes,
        purgeOld,
        onProgress: (record) => {
          if (alive.current) setProgress(record);
        },
      });
      const next = withUploadedBuild(editor.formRef.current, channel, {
        ...fields,
        downloadUrl: result.downloadUrl,
        sizeBytes: result.sizeBytes,
        updatedAt: new Date().toISOString(),
      });
      editor.setTitleForm(next);
      saveInBackground(next);
      setDialogOpen(false);
      void loadStorageSummary();
    } catch (error) {
      setUploadError(messageOrFallback(error, 'Upload failed'));
    } finally {
      setUploading(false);
    }
  };

  const deleteBuildArchive = async (channel: string) => {
    const question = `Are you sure you want to delete the build archive for channel "${channel}"? This will permanently delete the .zip file from Cloudflare R2 and reclaim storage space.`;
    if (!window.confirm(question)) return;
    setDeletingChannel(channel);
    try {
      await apiClient.deletePackagedBuild(editor.formRef.current.id, channel);
      const next = withoutChannel(editor.formRef.current, channel);
      editor.setTitleForm(next);
      saveInBackground(next);
      void loadStorageSummary();
    } catch (error) {
      window.alert(messageOrFallback(error, 'Failed to delete build archive'));
    } finally {
      setDeletingChannel(null);
    }
  };

  return {
    summary,
    storageLoading,
    loadStorageSummary,
    dialogOpen,
    closeDialog: () => setDialogOpen(false),
    targetChannel,
    file,
    clearFile: () => setFile(null),
    chooseFile,
    version,
    setVersion,
    buildNumber,
    setBuildNumber,
    executablePath,
    setExecutablePath,
    releaseNotes,
    setReleaseNotes,
    purgeOld,
    setPurgeOld,
    uploading,
    progress,
    uploadError,
    dragOver,
    setDragOver,
    deletingChannel,
    openBuildUpload,
    uploadBuild,
    deleteBuildArchive,
  };
}

export type Builds = ReturnType<typeof useBuilds>;
