// The account tab's actions, which go straight to the web API: the display name and the
// avatar. Their busy flags and messages live with the dialog, so they outlast a tab switch.
import { useState } from 'react';
import { apiClient } from '../../api/client';
import type { CurrentUser } from '../../api/types';
import { messageOrFallback } from '../../auth/auth_rules';
import { resizeAvatarImage } from '../../people/avatar_resize';
import { avatarUpdatedText, changedDisplayName, displayNameProblem, type ActionMessage } from './settings_rules';
import { useTimedSlot } from './useTimedSlot';

export interface AccountActions {
  nameBusy: boolean;
  nameMessage: ActionMessage | null;
  updateName: (field: string) => Promise<void>;
  avatarBusy: boolean;
  avatarMessage: ActionMessage | null;
  uploadAvatar: (file: File) => Promise<void>;
  removeAvatar: () => Promise<void>;
}

export function useAccountActions(currentUser: CurrentUser | null, onUpdateUser: (user: CurrentUser) => void): AccountActions {
  const [nameBusy, setNameBusy] = useState(false);
  const [nameMessage, showNameMessage] = useTimedSlot<ActionMessage>();
  const [avatarBusy, setAvatarBusy] = useState(false);
  const [avatarMessage, showAvatarMessage] = useTimedSlot<ActionMessage>();

  async function updateName(field: string) {
    const name = changedDisplayName(field, currentUser);
    if (name === null) return;
    const problem = displayNameProblem(name);
    if (problem) {
      showNameMessage({ type: 'error', text: problem });
      return;
    }
    setNameBusy(true);
    showNameMessage(null);
    try {
      onUpdateUser(await apiClient.updateProfile(name));
      showNameMessage({ type: 'success', text: 'Display name updated!' }, 3000);
    } catch (error) {
      showNameMessage({ type: 'error', text: messageOrFallback(error, 'Failed to update display name') });
    } finally {
      setNameBusy(false);
    }
  }

  async function uploadAvatar(file: File) {
    setAvatarBusy(true);
    showAvatarMessage(null);
    try {
      const resized = await resizeAvatarImage(file, 256, 0.85);
      const reply = await apiClient.uploadAvatar(resized.blob);
      // A reply without the account leaves the shell's account as it is rather than
      // replacing it with nothing.
      if (reply.user) onUpdateUser(reply.user);
      showAvatarMessage({ type: 'success', text: avatarUpdatedText(resized.sizeBytes) }, 4000);
    } catch (error) {
      console.error('Failed to upload avatar:', error);
      showAvatarMessage({ type: 'error', text: messageOrFallback(error, 'Failed to upload avatar') });
    } finally {
      setAvatarBusy(false);
    }
  }

  async function removeAvatar() {
    setAvatarBusy(true);
    showAvatarMessage(null);
    try {
      const reply = await apiClient.removeAvatar();
      if (reply.user) onUpdateUser(reply.user);
      showAvatarMessage({ type: 'success', text: 'Avatar removed.' }, 3000);
    } catch (error) {
      console.error('Failed to remove avatar:', error);
      showAvatarMessage({ type: 'error', text: messageOrFallback(error, 'Failed to remove avatar') });
    } finally {
      setAvatarBusy(false);
    }
  }

  return { nameBusy, nameMessage, updateName, avatarBusy, avatarMessage, uploadAvatar, removeAvatar };
}
