// Every dialog the shell opens, shown while its open state says so.
import type { CurrentUser } from '../frame/api/types';
import type { CatalogApp } from '../frame/catalog/types';
import { memberRoleFor } from '../frame/shell/shell_settings';
import { OverlayPlacement } from '../frame/ui/overlay_position';
import { AdminStudio, ChangePasswordModal, FeedbackModal, LoginModal, ProfileModal, SettingsModal, UpdateModal } from './lazy_parts';
import type { ShellParts } from './shell_parts';

export interface DialogLayerProps extends ShellParts {
  // An account is signed in: the sign-in dialog may close. `userRef` holds the one at the
  // moment of a click, which may be newer than this render's.
  signedIn: boolean;
  userRef: { current: CurrentUser | null };
  onLoginSuccess: (user: CurrentUser) => void;
  onSaveApp: (app: CatalogApp, previousId?: string | null) => Promise<void>;
  onDeleteApp: (appId: string) => Promise<void>;
}

export function DialogLayer(props: DialogLayerProps) {
  const { dialogs, currentUser, apps, settings, onUpdateUser, onOpenAiAssistant } = props;
  const { open, openDialog, closeDialog } = dialogs;
  const { currentVersion, availableUpdate } = props.version;
  return (
    <>
      {/* The dialogs on a Backdrop of their own, laid over the shell's box (see overlay_position). */}
      <OverlayPlacement inShellBox>
        {open.settings && (
          <SettingsModal
            settings={settings}
            initialTab={dialogs.settingsTab}
            onSaveSettings={props.onSaveSettings}
            onClose={() => closeDialog('settings')}
            onOpenChangePassword={() => openDialog('changePassword')}
            currentVersion={currentVersion}
            availableUpdate={availableUpdate}
            onOpenUpdate={() => openDialog('update')}
            onCheckUpdate={() => props.version.runUpdateCheck()}
            currentUser={currentUser}
            onUpdateUser={onUpdateUser}
          />
        )}
        {open.login && (
          <LoginModal
            notice={dialogs.loginNotice}
            allowClose={props.signedIn}
            onLoginSuccess={props.onLoginSuccess}
            onClose={() => {
              if (props.userRef.current) closeDialog('login');
            }}
          />
        )}
        {open.changePassword && <ChangePasswordModal currentUser={currentUser} onClose={() => closeDialog('changePassword')} />}
        {open.feedback && <FeedbackModal isOpen onClose={() => closeDialog('feedback')} apps={apps} defaultAppId={dialogs.feedbackAppId} currentUser={currentUser} />}
        {open.profile && currentUser && (
          <ProfileModal
            isOpen
            onClose={() => closeDialog('profile')}
            member={{ id: currentUser.id, displayName: currentUser.displayName, role: memberRoleFor(currentUser), avatarUrl: currentUser.avatarUrl }}
            currentUser={currentUser}
            onUpdateCurrentUser={onUpdateUser}
          />
        )}
        <UpdateModal isOpen={open.update} onClose={() => closeDialog('update')} currentVersion={currentVersion} release={availableUpdate} />
      </OverlayPlacement>
      {open.admin && (
        <AdminStudio key={props.accountKey} apps={apps} onSaveApp={props.onSaveApp} onDeleteApp={props.onDeleteApp} onClose={() => closeDialog('admin')} currentUser={currentUser} initialAppId={props.nav.selectedAppId} onOpenAiAssistant={onOpenAiAssistant} />
      )}
    </>
  );
}
