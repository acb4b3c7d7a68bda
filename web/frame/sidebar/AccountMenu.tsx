// The account menu of the sidebar's footer.
import type { CurrentUser } from '../api/types';
import { BucksIcon } from '../people/BucksIcon';
import { Icon, type IconName } from '../ui/Icon';
import { balanceText } from './sidebar_rules';

export interface AccountMenuProps {
  user: CurrentUser;
  onClose: () => void;
  onOpenAdmin: () => void;
  onOpenProfile?: () => void;
  onOpenFeedback?: () => void;
  onOpenChangePassword: () => void;
  // The sign-in dialog, to sign in as another account.
  onSwitchAccount: () => void;
  onSignOut: () => void;
}

export function AccountMenu({ user, onClose, onOpenAdmin, onOpenProfile, onOpenFeedback, onOpenChangePassword, onSwitchAccount, onSignOut }: AccountMenuProps) {
  const admin = user.globalRole === 'admin';
  const entries: { label: string; icon: IconName; run: () => void; danger?: boolean }[] = [
    { label: admin ? 'Admin Studio Console' : 'Title Studio / Add Game', icon: admin ? 'shield' : 'gamepad', run: onOpenAdmin },
  ];
  if (onOpenProfile) entries.push({ label: 'My Profile & Avatar', icon: 'user', run: onOpenProfile });
  if (onOpenFeedback) entries.push({ label: 'Give Feedback / Suggestions', icon: 'feedback', run: onOpenFeedback });
  entries.push({ label: 'Change Password', icon: 'lock', run: onOpenChangePassword });
  entries.push({ label: 'Switch Account / Sign In', icon: 'users', run: onSwitchAccount });
  entries.push({ label: 'Sign Out', icon: 'logOut', danger: true, run: onSignOut });
  return (
    <>
      <div className="fixed inset-0 z-40" onClick={onClose} data-testid="account-menu-layer" />
      <div role="menu" className="absolute bottom-full left-2 right-2 z-50 mb-2 rounded-xl border border-border bg-surface p-2 shadow-2xl">
        <div className="border-b border-border px-2 pb-2">
          <div className="truncate text-sm font-semibold text-white">{user.displayName}</div>
          <div className="truncate text-xs text-slate-400">{user.email}</div>
          <div className="mt-1 flex items-center justify-between">
            <span className={`rounded-full px-2 py-0.5 text-[10px] font-semibold ${admin ? 'bg-rose-500/20 text-rose-300' : 'bg-slate-500/20 text-slate-300'}`}>{admin ? 'Root Super-Admin' : 'Team Member'}</span>
            <span className="flex items-center gap-1 text-xs text-amber-300">
              <BucksIcon className="h-3.5 w-3.5" /> {balanceText(user.tovrenBucks)} XQ
            </span>
          </div>
        </div>
        {entries.map((entry) => (
          <button
            key={entry.label}
            type="button"
            role="menuitem"
            onClick={() => {
              onClose();
              entry.run();
            }}
            className={`flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-left text-sm ${entry.danger ? 'text-red-300 hover:bg-red-500/10' : 'text-slate-200 hover:bg-surfaceHover'}`}
          >
            <Icon name={entry.icon} /> {entry.label}
          </button>
        ))}
      </div>
    </>
  );
}
