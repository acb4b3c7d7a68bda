// What the upload dialog held when it had to go without sending: the archive, the version,
// number, executable path and notes, and why it stopped. The session's end closes the studio
// (its state goes with it), so the draft lives here, in memory, per account and channel of a
// title; the dialog takes it back when that account opens the same channel's upload again. It
// never reaches storage: a File cannot, and the notes are the account's own.

export interface UploadDraft {
  file: File | null;
  version: string;
  buildNumber: number;
  executablePath: string;
  releaseNotes: string;
  purgeOld: boolean;
  // Why the upload stopped, for the dialog to say; null when the dialog closed before sending.
  reason: string | null;
}

export const SESSION_ENDED_UPLOAD_TEXT = 'The upload stopped because your session ended. Your build and notes were kept: send it again now that you are signed in.';

const drafts = new Map<string, UploadDraft>();

const keyOf = (accountId: string, appId: string, channel: string) => JSON.stringify([accountId, appId, channel]);

export function keepUploadDraft(accountId: string | null | undefined, appId: string, channel: string, draft: UploadDraft): void {
  if (!accountId) return;
  drafts.set(keyOf(accountId, appId, channel), draft);
}

// The draft once: taken back, it is the dialog's again.
export function takeUploadDraft(accountId: string | null | undefined, appId: string, channel: string): UploadDraft | null {
  if (!accountId) return null;
  const key = keyOf(accountId, appId, channel);
  const draft = drafts.get(key) ?? null;
  drafts.delete(key);
  return draft;
}
