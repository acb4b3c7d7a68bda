// The account tab: profile, avatar, display name, role, password and text size.
import type { CurrentUser } from '../../api/types';
import { AppearanceSection } from './AppearanceSection';
import { AvatarBlock } from './AvatarBlock';
import { changedDisplayName, studioRole, type BadgeTone } from './settings_rules';
import { FIELD, MessageLine, Section, SMALL_BUTTON } from './settings_ui';
import type { AccountActions } from './useAccountActions';

const TONES: Record<BadgeTone, string> = {
  red: 'border-red-500/40 bg-red-500/15 text-red-300',
  purple: 'border-purple-500/40 bg-purple-500/15 text-purple-300',
  blue: 'border-blue-500/40 bg-blue-500/15 text-blue-300',
};

export interface AccountTabProps {
  user: CurrentUser | null;
  nameField: string;
  onNameField: (text: string) => void;
  actions: AccountActions;
  onChangePassword?: () => void;
  scale: number;
  onPreset: (value: number) => void;
  onSlide: (text: string) => void;
}

export function AccountTab({ user, nameField, onNameField, actions, onChangePassword, scale, onPreset, onSlide }: AccountTabProps) {
  const role = studioRole(user?.globalRole);
  const canUpdateName = !actions.nameBusy && changedDisplayName(nameField, user) !== null;

  return (
    <div className="space-y-4">
      <Section
        title="Your Profile Information"
        description="Your email is your official login identifier, while your display name and avatar represent you across chat channels, direct messages, and studio rosters."
      >
        <AvatarBlock user={user} shownName={nameField || user?.displayName || user?.email || ''} actions={actions} />
        <div>
          <p className="text-xs font-semibold text-slate-300">Official Username (Email)</p>
          <div className="mt-1 flex items-center justify-between gap-2 rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-300">
            <span className="truncate" data-testid="account-email">{user?.email || 'Not signed in'}</span>
            <span className="shrink-0 rounded-full border border-slate-600 px-2 py-0.5 text-[10px] font-semibold text-slate-400">Permanent ID</span>
          </div>
        </div>
        <div>
          <label className="block text-xs font-semibold text-slate-300" htmlFor="settings-display-name">
            Display Name
          </label>
          <p className="text-xs text-slate-500">This name is shown to other studio members in chat channels and project rosters.</p>
          <div className="mt-1 flex gap-2">
            <input
              id="settings-display-name"
              type="text"
              value={nameField}
              onChange={(event) => onNameField(event.target.value)}
              placeholder="e.g. Alex Rivera, PixelPilot"
              className={FIELD}
            />
            <button type="button" disabled={!canUpdateName} onClick={() => void actions.updateName(nameField)} className={SMALL_BUTTON}>
              Update Name
            </button>
          </div>
          <div className="mt-1">
            <MessageLine message={actions.nameMessage} />
          </div>
        </div>
        <div>
          <p className="text-xs font-semibold text-slate-300">Studio Role</p>
          <div className="mt-1 flex items-center gap-2 text-sm text-slate-200">
            <span>{role.label}</span>
            <span className={`rounded-full border px-2 py-0.5 text-[10px] font-bold ${TONES[role.tone]}`} data-testid="role-badge">
              {role.label.toUpperCase()}
            </span>
          </div>
        </div>
      </Section>
      <Section
        title="Account Password"
        description="Update your personal studio cloud login password"
        action={
          onChangePassword && (
            <button type="button" onClick={onChangePassword} className={SMALL_BUTTON}>
              Change Password
            </button>
          )
        }
      />
      <AppearanceSection scale={scale} onPreset={onPreset} onSlide={onSlide} />
    </div>
  );
}
