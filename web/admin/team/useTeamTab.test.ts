import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { AdminUser } from '../../frame/api/admin';
import { PASSWORD_COPIED_MS, useTeamTab, type TeamTabState } from './useTeamTab';

const fakes = vi.hoisted(() => ({
  calls: [] as string[],
  api: {
    fetchUsers: vi.fn(),
    updateUserAccess: vi.fn(),
    updateUser: vi.fn(),
    deleteUser: vi.fn(),
    createUser: vi.fn(),
    resetUserPassword: vi.fn(),
    adjustTovrenBucks: vi.fn(),
    getCurrentUser: vi.fn(),
  },
}));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const APPS = [{ id: 'alpha', name: 'Alpha' }, { id: 'beta', name: 'Beta' }] as CatalogApp[];
const account = (id: string, fields: Partial<AdminUser> = {}): AdminUser => ({ id, email: `${id}@t.test`, displayName: id, globalRole: 'user', projectAccess: {}, tovrenBucks: 0, ...fields });

async function loaded(list: AdminUser[]) {
  fakes.api.fetchUsers.mockResolvedValue(list);
  const hook = renderHook(() => useTeamTab(APPS));
  await act(() => hook.result.current.loadTeam());
  return hook;
}

beforeEach(() => {
  fakes.calls.length = 0;
  for (const fn of Object.values(fakes.api)) fn.mockReset();
  fakes.api.updateUserAccess.mockImplementation(async () => void fakes.calls.push('access'));
  fakes.api.updateUser.mockImplementation(async () => void fakes.calls.push('profile'));
  fakes.api.getCurrentUser.mockReturnValue({ id: 'me' });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => vi.restoreAllMocks());

describe('save permissions and role', () => {
  it('sends every title first and the profile only afterwards, then updates the list', async () => {
    const { result } = await loaded([account('u1', { projectAccess: { alpha: 'developer' } })]);
    act(() => {
      result.current.setAccess('beta', 'playtester');
      result.current.setEditedName('Renamed');
      result.current.setEditedRole('admin');
    });
    await act(() => result.current.savePermissions());
    expect(fakes.calls).toEqual(['access', 'profile']);
    expect(fakes.api.updateUserAccess).toHaveBeenCalledWith('u1', [
      { appId: 'alpha', accessLevel: 'developer' },
      { appId: 'beta', accessLevel: 'playtester' },
    ]);
    expect(fakes.api.updateUser).toHaveBeenCalledWith('u1', { displayName: 'Renamed', globalRole: 'admin' });
    expect(result.current.accounts[0]).toMatchObject({ displayName: 'Renamed', globalRole: 'admin', projectAccess: { alpha: 'developer', beta: 'playtester' } });
    expect(result.current.saveMessage).toEqual({ text: 'Permissions and profile saved to Cloudflare!', type: 'success' });
  });

  it('skips the profile when the access call fails and leaves the list alone', async () => {
    const { result } = await loaded([account('u1')]);
    fakes.api.updateUserAccess.mockRejectedValue(new Error(''));
    act(() => result.current.setEditedName('Renamed'));
    await act(() => result.current.savePermissions());
    expect(fakes.api.updateUser).not.toHaveBeenCalled();
    expect(result.current.accounts[0].displayName).toBe('u1');
    expect(result.current.saveMessage).toEqual({ text: 'Failed to update user permissions: something went wrong on this page.', type: 'error' });
  });
});

describe('load team', () => {
  it('reselects the previous account after a reload', async () => {
    const { result } = await loaded([account('u1'), account('u2')]);
    act(() => result.current.select(result.current.accounts[1]));
    await act(() => result.current.loadTeam());
    expect(result.current.selectedId).toBe('u2');
  });

  it('shows the sample accounts when the load fails, the first selected', async () => {
    fakes.api.fetchUsers.mockRejectedValue(new Error('offline'));
    const { result } = renderHook(() => useTeamTab(APPS));
    await act(() => result.current.loadTeam());
    expect(result.current.accounts.map((entry) => entry.globalRole)).toEqual(['admin', 'user', 'user']);
    expect(result.current.selectedId).toBe(result.current.accounts[0].id);
    expect(result.current.accessMap).toEqual({ alpha: 'admin', beta: 'admin' });
    expect(console.error).toHaveBeenCalledWith('Failed to load team users:', expect.any(Error));
  });
});

describe('delete account', () => {
  it('refuses the signed-in account before any confirmation', async () => {
    const { result } = await loaded([account('me'), account('u2')]);
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    await act(() => result.current.deleteAccount('me'));
    expect(result.current.saveMessage).toEqual({ text: 'You cannot delete your own active account.', type: 'error' });
    expect(confirm).not.toHaveBeenCalled();
    expect(fakes.api.deleteUser).not.toHaveBeenCalled();
  });

  it('removing the last account leaves nothing selected', async () => {
    const { result } = await loaded([account('u1')]);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await act(() => result.current.deleteAccount('u1'));
    expect(result.current.accounts).toEqual([]);
    expect(result.current.selected).toBeNull();
  });
});

describe('create account', () => {
  it('puts the new account first and selected, empties the fields but keeps the role', async () => {
    const { result } = await loaded([account('u1')]);
    fakes.api.createUser.mockResolvedValue({ userId: 'u9' });
    act(() => {
      result.current.openAddMember();
      result.current.setNewAccount({ email: 'n@t.test', displayName: 'New', password: 'Typed-1', globalRole: 'user' });
    });
    await act(() => result.current.createAccount());
    expect(fakes.api.createUser).toHaveBeenCalledWith({ email: 'n@t.test', displayName: 'New', password: 'Typed-1', globalRole: 'user' });
    expect(result.current.accounts[0]).toMatchObject({ id: 'u9', tovrenBucks: 0, projectAccess: {} });
    expect(result.current.selectedId).toBe('u9');
    expect(result.current.addMemberOpen).toBe(false);
    expect(result.current.newAccount).toEqual({ email: '', displayName: '', password: '', globalRole: 'user' });
  });
});

describe('reset password', () => {
  it('fills a generated password and forgets it when the dialog closes', async () => {
    const { result } = await loaded([account('u1')]);
    act(() => result.current.openReset(result.current.accounts[0]));
    expect(result.current.reset.password).toMatch(/^[A-Z][a-z]+-[A-Z][a-z]+-\d{4}!$/);
    act(() => result.current.closeReset());
    expect(result.current.reset).toMatchObject({ open: false, password: '', target: null });
  });

  it('keeps the dialog open with the error when the web API refuses', async () => {
    const { result } = await loaded([account('u1')]);
    fakes.api.resetUserPassword.mockRejectedValue(new Error('Password is too short'));
    act(() => result.current.openReset(result.current.accounts[0]));
    act(() => result.current.setResetPassword('x'));
    await act(() => result.current.saveResetPassword());
    expect(result.current.reset).toMatchObject({ open: true, password: 'x', saving: false, error: 'Failed to reset password: Password is too short.' });
  });

  it.each([
    ['stays for 2.5 s after a copy', (_team: TeamTabState) => undefined, true],
    ['goes when the password is edited', (team: TeamTabState) => team.setResetPassword('edited'), false],
    ['goes when the dialog closes', (team: TeamTabState) => team.closeReset(), false],
  ])('the copied flag %s', async (_name, then, stillCopied) => {
    const writeText = vi.fn(async (_text: string) => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const { result } = await loaded([account('u1')]);
    vi.useFakeTimers();
    try {
      act(() => result.current.openReset(result.current.accounts[0]));
      act(() => result.current.setResetPassword('Secret-Word-1234!'));
      await act(async () => void (await result.current.copyResetPassword()));
      expect(writeText).toHaveBeenCalledWith('Secret-Word-1234!');
      expect(result.current.reset.copied).toBe(true);
      act(() => then(result.current));
      act(() => void vi.advanceTimersByTime(PASSWORD_COPIED_MS - 1));
      expect(result.current.reset.copied).toBe(stillCopied);
      act(() => void vi.advanceTimersByTime(1));
      expect(result.current.reset.copied).toBe(false);
    } finally {
      vi.useRealTimers();
      Reflect.deleteProperty(navigator, 'clipboard');
    }
  });

  it('a refused copy leaves the copied flag off', async () => {
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: vi.fn(async () => Promise.reject(new Error('denied'))) }, configurable: true });
    const { result } = await loaded([account('u1')]);
    act(() => result.current.openReset(result.current.accounts[0]));
    await act(async () => void (await result.current.copyResetPassword()));
    expect(result.current.reset.copied).toBe(false);
    Reflect.deleteProperty(navigator, 'clipboard');
  });
});

describe('apply adjustment', () => {
  it('sends a negative preset as it is and shows the new balance', async () => {
    const { result } = await loaded([account('u1', { tovrenBucks: 500 })]);
    fakes.api.adjustTovrenBucks.mockResolvedValue({ newBalance: 400 });
    act(() => {
      result.current.setAmount(-100);
      result.current.setReason('');
    });
    await act(() => result.current.applyAdjustment());
    expect(fakes.api.adjustTovrenBucks).toHaveBeenCalledWith('u1', -100, 'Admin adjustment');
    expect(result.current.accounts[0].tovrenBucks).toBe(400);
    expect(result.current.adjustMessage?.text).toBe('Success! New balance: 400 XQ (-100)');
  });

  it('does nothing at 0', async () => {
    const { result } = await loaded([account('u1')]);
    act(() => result.current.setAmount(0));
    await act(() => result.current.applyAdjustment());
    expect(fakes.api.adjustTovrenBucks).not.toHaveBeenCalled();
  });
});
