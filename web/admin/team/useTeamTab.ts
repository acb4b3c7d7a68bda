// The Team & Permissions tab's state, held by the studio so that leaving the tab keeps it: the
// account list and its selection, the permission editor, the currency box and both dialogs.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import type { AdminUser } from '../../frame/api/admin';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { useCopiedMark } from '../../frame/ui/useCopiedMark';
import { withCause } from '../../frame/api/failures';
import type { CatalogApp } from '../../frame/catalog/types';
import { accessAssignments, adjustmentMessage, adjustmentReason, buildAccessMap, generateTemporaryPassword, sampleAccounts, type AccessMap } from './team_rules';

export interface TabMessage {
  text: string;
  type: 'success' | 'error';
}

const SAVE_MESSAGE_MS = 3_500;
const ADJUST_MESSAGE_MS = 4_000;
export const PASSWORD_COPIED_MS = 2_500;

export interface NewAccountForm {
  email: string;
  displayName: string;
  password: string;
  globalRole: string;
}

interface ResetDialog {
  open: boolean;
  target: AdminUser | null;
  password: string;
  saving: boolean;
  error: string | null;
  copied: boolean;
}

const EMPTY_NEW_ACCOUNT: NewAccountForm = { email: '', displayName: '', password: '', globalRole: 'playtester' };
// Closing forgets the password: it must not stay in memory for the next opening.
// The copied flag is the copied mark's, kept beside the dialog's own state.
type ResetState = Omit<ResetDialog, 'copied'>;
const CLOSED_RESET: ResetState = { open: false, target: null, password: '', saving: false, error: null };

export function useTeamTab(apps: CatalogApp[] = []) {
  const [accounts, setAccounts] = useState<AdminUser[]>([]);
  const [loading, setLoading] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [editedName, setEditedName] = useState('');
  const [editedRole, setEditedRole] = useState('playtester');
  const [accessMap, setAccessMap] = useState<AccessMap>({});
  const [saving, setSaving] = useState(false);
  const [saveMessage, setSaveMessage] = useState<TabMessage | null>(null);
  const [amount, setAmount] = useState(100);
  const [reason, setReason] = useState('Playtest bounty reward');
  const [adjusting, setAdjusting] = useState(false);
  const [adjustMessage, setAdjustMessage] = useState<TabMessage | null>(null);
  const [addMemberOpen, setAddMemberOpen] = useState(false);
  const [newAccount, setNewAccount] = useState<NewAccountForm>(EMPTY_NEW_ACCOUNT);
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const [reset, setReset] = useState<ResetState>(CLOSED_RESET);
  const { copied: passwordCopied, copy: copyPassword, clear: clearPasswordCopied } = useCopiedMark<'password'>(PASSWORD_COPIED_MS);

  const live = useRef({ apps, selectedId, accounts });
  live.current = { apps, selectedId, accounts };
  // The permission editor and the currency box are on the selected account; the reset dialog's
  // every opening is an item of its own; the account list is the service's (latest load wins).
  const accountScope = useReplyScope<string | null>(selectedId);
  const resetScope = useReplyScope(0);
  // Each opening of the add-member dialog is an item of its own: a failure answers only the
  // opening it was started from.
  const addScope = useReplyScope(0);
  const listScope = useReplyScope(null);
  const timers = useRef<{ save?: ReturnType<typeof setTimeout>; adjust?: ReturnType<typeof setTimeout> }>({});
  useEffect(
    () => () => {
      for (const timer of Object.values(timers.current)) clearTimeout(timer);
    },
    [],
  );
  const later = (which: 'save' | 'adjust', ms: number, run: () => void) => {
    clearTimeout(timers.current[which]);
    timers.current[which] = setTimeout(run, ms);
  };

  const select = useCallback((account: AdminUser | null) => {
    clearTimeout(timers.current.save);
    setSaveMessage(null);
    accountScope.select(account?.id ?? null);
    if (!account) {
      setSelectedId(null);
      return;
    }
    setSelectedId(account.id);
    setEditedRole(account.globalRole);
    setEditedName(account.displayName);
    setAccessMap(buildAccessMap(account, live.current.apps));
  }, [accountScope]);

  const loadTeam = useCallback(async () => {
    const ticket = listScope.begin('load');
    setLoading(true);
    let list: AdminUser[];
    try {
      list = await apiClient.fetchUsers();
    } catch (error) {
      console.error('Failed to load team users:', error);
      list = sampleAccounts(live.current.apps);
    }
    if (!ticket.current()) return;
    setAccounts(list);
    if (list.length > 0) select(list.find((account) => account.id === live.current.selectedId) ?? list[0]);
    setLoading(false);
  }, [select, listScope]);

  const updateAccount = (id: string, change: (account: AdminUser) => AdminUser) =>
    setAccounts((list) => list.map((account) => (account.id === id ? change(account) : account)));

  const savePermissions = async () => {
    const id = selectedId;
    if (!id) return;
    const name = editedName;
    const role = editedRole;
    const map = { ...accessMap };
    const ticket = accountScope.begin();
    setSaving(true);
    clearTimeout(timers.current.save);
    setSaveMessage(null);
    try {
      await apiClient.updateUserAccess(id, accessAssignments(map));
      await apiClient.updateUser(id, { displayName: name, globalRole: role });
      // The account's own row takes the change; the message is for its editor only.
      updateAccount(id, (account) => ({ ...account, displayName: name, globalRole: role, projectAccess: map }));
      if (!ticket.current()) return;
      setSaveMessage({ text: 'Permissions and profile saved to Cloudflare!', type: 'success' });
      later('save', SAVE_MESSAGE_MS, () => setSaveMessage(null));
    } catch (error) {
      if (ticket.current()) setSaveMessage({ text: withCause('Failed to update user permissions', error), type: 'error' });
    } finally {
      setSaving(false);
    }
  };

  const deleteAccount = async (id: string) => {
    const error = (text: string) => {
      clearTimeout(timers.current.save);
      setSaveMessage({ text, type: 'error' });
    };
    if (id === apiClient.getCurrentUser()?.id) {
      error('You cannot delete your own active account.');
      return;
    }
    if (!window.confirm('Are you sure you want to remove this user account?')) return;
    const ticket = accountScope.begin();
    try {
      await apiClient.deleteUser(id);
      const remaining = live.current.accounts.filter((account) => account.id !== id);
      setAccounts(remaining);
      select(remaining[0] ?? null);
    } catch (failure) {
      if (ticket.current()) error(withCause('Failed to delete user', failure));
    }
  };

  const createAccount = async () => {
    const form = newAccount;
    const opening = addScope.begin();
    setCreating(true);
    setCreateError(null);
    try {
      const reply = await apiClient.createUser(form);
      const created: AdminUser = {
        id: String(reply?.userId ?? ''),
        email: form.email,
        displayName: form.displayName,
        globalRole: form.globalRole,
        projectAccess: {},
        tovrenBucks: 0,
      };
      setAccounts((list) => [created, ...list]);
      select(created);
      if (opening.current()) setAddMemberOpen(false);
      setNewAccount((current) => ({ ...EMPTY_NEW_ACCOUNT, globalRole: current.globalRole }));
    } catch (error) {
      if (opening.current()) setCreateError(withCause('Failed to create user', error));
    } finally {
      setCreating(false);
    }
  };

  const openReset = (target: AdminUser) => {
    resetScope.renew();
    setReset({ open: true, target, password: generateTemporaryPassword(), saving: false, error: null });
    clearPasswordCopied();
  };
  const closeReset = () => {
    resetScope.renew();
    clearPasswordCopied();
    setReset(CLOSED_RESET);
  };
  const setResetPassword = (password: string) => {
    setReset((current) => ({ ...current, password }));
    clearPasswordCopied();
  };
  const generateResetPassword = () => setResetPassword(generateTemporaryPassword());
  const copyResetPassword = () => copyPassword('password', reset.password);
  const saveResetPassword = async () => {
    const { target, password } = reset;
    if (!target) return;
    // Closed or opened again meanwhile, the dialog is another's: this reply leaves it alone.
    const opening = resetScope.begin();
    setReset((current) => ({ ...current, saving: true, error: null }));
    try {
      await apiClient.resetUserPassword(target.id, password);
      if (!opening.current()) return;
      clearTimeout(timers.current.save);
      setSaveMessage({ text: `Password for ${target.displayName} updated successfully!`, type: 'success' });
      closeReset();
    } catch (error) {
      if (opening.current()) setReset((current) => ({ ...current, saving: false, error: withCause('Failed to reset password', error) }));
    }
  };

  const applyAdjustment = async () => {
    const id = selectedId;
    const delta = amount;
    if (!id || delta === 0) return;
    const ticket = accountScope.begin();
    setAdjusting(true);
    clearTimeout(timers.current.adjust);
    setAdjustMessage(null);
    try {
      const reply = await apiClient.adjustTovrenBucks(id, delta, adjustmentReason(reason));
      const newBalance = Number(reply?.newBalance ?? 0);
      updateAccount(id, (account) => ({ ...account, tovrenBucks: newBalance }));
      if (!ticket.current()) return;
      setAdjustMessage({ text: adjustmentMessage(newBalance, delta), type: 'success' });
      later('adjust', ADJUST_MESSAGE_MS, () => setAdjustMessage(null));
    } catch (error) {
      if (ticket.current()) setAdjustMessage({ text: withCause('Failed to adjust Tovren Bucks', error), type: 'error' });
    } finally {
      setAdjusting(false);
    }
  };

  // A bounty from the feedback tab updates the author's shown balance.
  const setBalance = (id: string, balance: number) => updateAccount(id, (account) => ({ ...account, tovrenBucks: balance }));

  return {
    accounts,
    setAccounts,
    loading,
    loadTeam,
    selectedId,
    selected: accounts.find((account) => account.id === selectedId) ?? null,
    select,
    editedName,
    setEditedName,
    editedRole,
    setEditedRole,
    accessMap,
    setAccess: (appId: string, level: string) => setAccessMap((map) => ({ ...map, [appId]: level })),
    saving,
    saveMessage,
    savePermissions,
    deleteAccount,
    amount,
    setAmount,
    reason,
    setReason,
    adjusting,
    adjustMessage,
    applyAdjustment,
    setBalance,
    addMemberOpen,
    openAddMember: () => {
      addScope.renew();
      setCreateError(null);
      setAddMemberOpen(true);
    },
    closeAddMember: () => {
      addScope.renew();
      setAddMemberOpen(false);
    },
    newAccount,
    setNewAccount: (change: Partial<NewAccountForm>) => setNewAccount((current) => ({ ...current, ...change })),
    creating,
    createError,
    createAccount,
    reset: { ...reset, copied: passwordCopied === 'password' },
    openReset,
    closeReset,
    setResetPassword,
    generateResetPassword,
    copyResetPassword,
    saveResetPassword,
  };
}

export type TeamTabState = ReturnType<typeof useTeamTab>;
