// The account's avatar with upload and remove.
import { useRef, type ChangeEvent } from 'react';
import type { CurrentUser } from '../../api/types';
import { UserAvatar } from '../../people/UserAvatar';
import { Icon } from '../../ui/Icon';
import type { AccountActions } from './useAccountActions';
import { MessageLine, SMALL_BUTTON } from './settings_ui';

export function AvatarBlock({ user, shownName, actions }: { user: CurrentUser | null; shownName: string; actions: AccountActions }) {
  const picker = useRef<HTMLInputElement>(null);
  const busy = actions.avatarBusy;
  const hasAvatar = Boolean(user?.avatarUrl);

  async function chosen(event: ChangeEvent<HTMLInputElement>) {
    const input = event.currentTarget;
    const file = input.files?.[0];
    if (!file) return;
    try {
      await actions.uploadAvatar(file);
    } finally {
      // Emptied so that choosing the same file again still counts as a change.
      input.value = '';
    }
  }

  return (
    <div className="flex items-center gap-4">
      <button
        type="button"
        title="Change Avatar"
        disabled={busy}
        onClick={() => picker.current?.click()}
        className="group relative shrink-0 rounded-full disabled:cursor-not-allowed"
      >
        <UserAvatar src={user?.avatarUrl} role={user?.globalRole} name={shownName || undefined} size="xl" />
        <span className="absolute inset-0 hidden items-center justify-center rounded-full bg-black/60 text-[10px] font-bold text-white group-hover:flex">
          {busy ? <Icon name="loader" className="h-4 w-4" /> : 'Change'}
        </span>
      </button>
      <input ref={picker} type="file" accept="image/*" className="hidden" data-testid="avatar-file" onChange={(event) => void chosen(event)} />
      <div className="min-w-0 space-y-2">
        <div className="flex flex-wrap items-center gap-2">
          <button type="button" disabled={busy} onClick={() => picker.current?.click()} className={SMALL_BUTTON}>
            <Icon name={busy ? 'loader' : 'upload'} className="h-3.5 w-3.5" /> Upload Avatar
          </button>
          {hasAvatar && (
            <>
              <button type="button" disabled={busy} onClick={() => void actions.removeAvatar()} className={`${SMALL_BUTTON} text-red-300`}>
                <Icon name="trash" className="h-3.5 w-3.5" /> Remove
              </button>
              <span className="rounded-full border border-emerald-500/40 bg-emerald-500/10 px-2 py-0.5 text-[10px] font-semibold text-emerald-300">Custom Avatar Active</span>
            </>
          )}
        </div>
        <p className="text-xs text-slate-500">Images are automatically cropped and down-scaled to 256×256 WebP to save space and load instantly in chat and DMs.</p>
        <MessageLine message={actions.avatarMessage} />
      </div>
    </div>
  );
}
