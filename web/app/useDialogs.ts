// Which of the shell's dialogs are open, and what each was opened with.
import { useCallback, useState } from 'react';

export type Dialog = 'settings' | 'admin' | 'login' | 'changePassword' | 'update' | 'feedback' | 'profile';

export function useDialogs(signedIn: boolean) {
  // Signed out, the first frame shows the sign-in dialog.
  const [open, setOpen] = useState<Record<Dialog, boolean>>(() => ({ settings: false, admin: false, login: !signedIn, changePassword: false, update: false, feedback: false, profile: false }));
  // Whatever the opener asked for; the settings dialog normalises it.
  const [settingsTab, setSettingsTab] = useState<unknown>('account');
  const [feedbackAppId, setFeedbackAppId] = useState<string | null>(null);
  // Why the sign-in dialog opened, when the page must say it (a session the web API ended).
  const [loginNotice, setLoginNotice] = useState<string | null>(null);

  const openDialog = useCallback((dialog: Dialog) => setOpen((current) => (current[dialog] ? current : { ...current, [dialog]: true })), []);
  const closeDialog = useCallback((dialog: Dialog) => setOpen((current) => ({ ...current, [dialog]: false })), []);
  const openSettings = (tab: unknown) => {
    setSettingsTab(tab);
    openDialog('settings');
  };
  const openFeedback = (appId: string | null) => {
    setFeedbackAppId(appId);
    openDialog('feedback');
  };
  // An account's session ended: what it opened goes with it. The sign-in and update dialogs
  // are nobody's.
  const closeAccountDialogs = useCallback(() => {
    setOpen((current) => ({ ...current, settings: false, admin: false, changePassword: false, feedback: false, profile: false }));
    setFeedbackAppId(null);
  }, []);

  return { open, settingsTab, feedbackAppId, loginNotice, setLoginNotice, openDialog, closeDialog, openSettings, openFeedback, closeAccountDialogs };
}

export type Dialogs = ReturnType<typeof useDialogs>;
