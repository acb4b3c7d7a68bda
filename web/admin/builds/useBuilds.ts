// Builds of the title in the editor: the storage summary, the upload dialog and its chunked
// upload, and the deletion of a channel's archive. Both store the changed title in the
// background.
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { apiClient } from '../../frame/api/client';
import { sessionEnd } from '../../frame/session/session_end';
import type { ReplyTicket } from '../../frame/replies/reply_scope';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { isApiFailure, withCause } from '../../frame/api/failures';
import type { CatalogApp } from '../../frame/catalog/types';
import type { JsonObject, UploadProgress } from '../../frame/api/types';
import type { TitleEditor, TitleTarget } from '../titles/useTitleEditor';
import { isZipName, uploadFailureText, uploadPrefill, withoutChannel, withUploadedBuild } from './build_rules';
import { keepUploadDraft, SESSION_ENDED_UPLOAD_TEXT, takeUploadDraft, type UploadDraft } from './upload_draft';

type Editor = Pick<TitleEditor, 'formRef' | 'selectedIdRef' | 'setTitleForm' | 'begin' | 'titleFor' | 'holds' | 'markUnsaved'>;

export function useBuilds(editor: Editor, onSaveApp: (app: CatalogApp, previousId?: string | null) => Promise<void>, accountId: string | null = null) {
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
  // The channel whose archive is being deleted, and for which title.
  const [deleting, setDeletingChannel] = useState<{ key: string; channel: string } | null>(null);
  // Why the last deletion failed, for the title it was asked for.
  const [deleteFailure, setDeleteFailure] = useState<{ key: string; text: string } | null>(null);

  // The storage summary is the service's, not a title's: only the latest load lands.
  const summaryScope = useReplyScope(null);
  const save = useRef(onSaveApp);
  save.current = onSaveApp;
  // Each opening of the upload dialog is an item of its own: an upload answers only the opening
  // it was started from, and stops when that opening ends (Cancel, the close button, the studio
  // closing): its ticket's signal is the upload's.
  const dialogScope = useReplyScope(0);

  // The open dialog as it stands, for keeping it when the session ends under it.
  // The title the dialog was opened for.
  const dialogAppId = useRef('');
  const dialog = useRef<{ open: boolean; uploading: boolean; channel: string; accountId: string | null; draft: Omit<UploadDraft, 'reason'> } | null>(null);
  dialog.current = { open: dialogOpen, uploading, channel: targetChannel, accountId, draft: { file, version, buildNumber, executablePath, releaseNotes, purgeOld } };
  // The session's end closes the studio: what the dialog holds is kept for the account's next
  // sign-in, with why its upload stopped.
  useEffect(
    () =>
      sessionEnd.onSessionEnd(() => {
        const current = dialog.current;
        if (!current?.open) return;
        keepUploadDraft(current.accountId, dialogAppId.current, current.channel, { ...current.draft, reason: current.uploading ? SESSION_ENDED_UPLOAD_TEXT : null });
      }),
    [],
  );

  // The changed title reaches the web API in the background; the form, while it still holds
  // that title, keeps the change either way, and is marked unsaved when the save fails.
  const storeChange = (ticket: ReplyTicket<string>, target: TitleTarget, change: (app: CatalogApp) => CatalogApp) => {
    const next = change(target.app);
    if (target.inEditor) editor.setTitleForm(next);
    save.current(next, target.previousId).catch((error: unknown) => {
      console.error('Failed to save game configuration:', error);
      editor.markUnsaved(ticket);
    });
  };

  const loadStorageSummary = useCallback(async () => {
    const ticket = summaryScope.begin('load');
    setStorageLoading(true);
    try {
      const result = await apiClient.getR2StorageSummary();
      if (ticket.current()) setSummary(result);
    } catch (error) {
      console.error('Failed to load storage summary:', error);
    } finally {
      if (ticket.current()) setStorageLoading(false);
    }
  }, [summaryScope]);

  const openBuildUpload = (channel: string) => {
    const appId = editor.formRef.current.id;
    // A dialog the session's end took away comes back as it was, saying why it stopped.
    const kept = takeUploadDraft(accountId, appId, channel);
    const prefill = kept ?? { ...uploadPrefill(editor.formRef.current, channel), file: null, purgeOld, reason: null };
    dialogScope.renew();
    dialogAppId.current = appId;
    setUploading(false);
    setTargetChannel(channel);
    setVersion(prefill.version);
    setBuildNumber(prefill.buildNumber);
    setReleaseNotes(prefill.releaseNotes);
    setExecutablePath(prefill.executablePath);
    setFile(prefill.file);
    setPurgeOld(prefill.purgeOld);
    setProgress(null);
    setUploadError(prefill.reason);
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
    const ticket = editor.begin();
    const opening = dialogScope.begin();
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
          if (opening.current()) setProgress(record);
        },
        signal: opening.signal,
      });
      // The build belongs to the title it was uploaded for, whatever the editor shows now.
      const target = editor.titleFor(ticket);
      const build = { ...fields, downloadUrl: result.downloadUrl, sizeBytes: result.sizeBytes, updatedAt: new Date().toISOString() };
      if (target) storeChange(ticket, target, (app) => withUploadedBuild(app, channel, build));
      else console.error(`The build uploaded for ${form.id} has no saved title to go to.`);
      if (opening.current()) setDialogOpen(false);
      void loadStorageSummary();
    } catch (error) {
      // A cancelled upload has nothing to tell: its dialog closed with the cancel.
      if (opening.current() && !isApiFailure(error, 'cancelled')) setUploadError(uploadFailureText(error));
    } finally {
      if (opening.current()) setUploading(false);
    }
  };

  // Cancel and the close button: an upload under way stops, and the dialog closes either way.
  const closeDialog = () => {
    dialogScope.renew();
    setUploading(false);
    setDialogOpen(false);
  };

  const deleteBuildArchive = async (channel: string) => {
    const question = `Are you sure you want to delete the build archive for channel "${channel}"? This will permanently delete the .zip file from Cloudflare R2 and reclaim storage space.`;
    if (!window.confirm(question)) return;
    const ticket = editor.begin();
    setDeletingChannel({ key: ticket.key, channel });
    setDeleteFailure(null);
    try {
      await apiClient.deletePackagedBuild(editor.formRef.current.id, channel);
      // The deleted archive was this title's: its own entry goes, never another title's.
      const target = editor.titleFor(ticket);
      if (target) storeChange(ticket, target, (app) => withoutChannel(app, channel));
      void loadStorageSummary();
    } catch (error) {
      setDeleteFailure({ key: ticket.key, text: withCause('Failed to delete build archive', error) });
    } finally {
      setDeletingChannel((current) => (current?.key === ticket.key && current.channel === channel ? null : current));
    }
  };

  return {
    summary,
    storageLoading,
    loadStorageSummary,
    dialogOpen,
    closeDialog,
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
    deletingChannel: deleting && editor.holds(deleting.key) ? deleting.channel : null,
    deleteError: deleteFailure && editor.holds(deleteFailure.key) ? deleteFailure.text : null,
    openBuildUpload,
    uploadBuild,
    deleteBuildArchive,
  };
}

export type Builds = ReturnType<typeof useBuilds>;
