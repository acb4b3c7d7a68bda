import { act, cleanup, fireEvent, render, renderHook, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useEffect } from 'react';
import { networkFailure, replyFailure } from '../../frame/api/failures';
import type { CatalogApp } from '../../frame/catalog/types';
import type { AdminUser } from '../../frame/api/admin';
import { TeamTab } from './TeamTab';
import { useTeamTab } from './useTeamTab';

const fakes = vi.hoisted(() => ({ api: { fetchUsers: vi.fn(), createUser: vi.fn(), deleteUser: vi.fn(), getCurrentUser: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const APPS = [{ id: 'alpha', name: 'Alpha', tagline: '' }, { id: 'beta', name: 'Beta', tagline: '' }] as CatalogApp[];
const account = (id: string, fields: Partial<AdminUser>): AdminUser => ({ id, email: `${id}@t.test`, displayName: id, globalRole: 'user', projectAccess: {}, tovrenBucks: 1250, ...fields });

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  for (const fn of Object.values(fakes.api)) fn.mockReset();
});

async function shown(list: AdminUser[]) {
  fakes.api.fetchUsers.mockResolvedValue(list);
  const hook = renderHook(() => useTeamTab(APPS));
  await act(() => hook.result.current.loadTeam());
  const view = render(<TeamTab team={hook.result.current} apps={APPS} currentUser={null} />);
  const rerender = () => view.rerender(<TeamTab team={hook.result.current} apps={APPS} currentUser={null} />);
  return { hook, rerender };
}

const lit = (appId: string) =>
  within(screen.getByTestId(`access-row-${appId}`))
    .getAllByRole('button')
    .filter((button) => button.getAttribute('aria-pressed') === 'true')
    .map((button) => button.textContent);

describe('the access matrix', () => {
  it('lights Developer on every title for an administrator without entries', async () => {
    await shown([account('boss', { globalRole: 'admin' })]);
    expect([lit('alpha'), lit('beta')]).toEqual([['Developer'], ['Developer']]);
    expect(screen.getByText('Orvel Manager override: full access to all')).toBeTruthy();
  });

  it('shows the override badge as soon as the role select says admin, leaving the levels alone', async () => {
    const { hook, rerender } = await shown([account('dev', { projectAccess: { alpha: 'playtester' } })]);
    expect(screen.queryByText('Orvel Manager override: full access to all')).toBeNull();
    fireEvent.change(screen.getByLabelText('Global Studio Role'), { target: { value: 'admin' } });
    rerender();
    expect(screen.getByText('Orvel Manager override: full access to all')).toBeTruthy();
    expect([lit('alpha'), lit('beta')]).toEqual([['Playtester'], ['No Access']]);
    expect(hook.result.current.accessMap).toEqual({ alpha: 'playtester', beta: 'none' });
  });
});

describe('the account list', () => {
  it('shows the count, the balance with grouping and the role badge', async () => {
    await shown([account('boss', { globalRole: 'admin' }), account('dev', {})]);
    expect(screen.getByText('Team Accounts (2)')).toBeTruthy();
    const entry = screen.getByTestId('team-account-boss');
    expect(entry.textContent).toContain('Orvel Manager');
    expect(entry.textContent).toContain('1,250');
    expect(screen.getByTestId('bucks-balance').textContent).toBe('1,250 XQ');
  });

  it('reads "Select a user to configure permissions." without accounts', async () => {
    await shown([]);
    expect(screen.getByText('Select a user to configure permissions.')).toBeTruthy();
  });
});

// The tab as the studio holds it (its state lives on between renders), with the header's button
// that opens the add-member dialog.
function Studio() {
  const team = useTeamTab(APPS);
  useEffect(() => void team.loadTeam(), []);
  return (
    <>
      <button type="button" onClick={team.openAddMember}>
        Add Member
      </button>
      <TeamTab team={team} apps={APPS} currentUser={null} />
    </>
  );
}

async function studio(list: AdminUser[]) {
  fakes.api.fetchUsers.mockResolvedValue(list);
  render(<Studio />);
  for (let i = 0; i < 4; i += 1) await act(async () => undefined);
}

const addDialog = () => screen.getByRole('dialog', { name: 'Add New Team Member' });

describe('failures are said where they happened', () => {
  it.each([
    ['its own words', new Error('Email already registered'), 'Failed to create user: Email already registered.'],
    ['no connection', networkFailure(new TypeError('Failed to fetch')), 'Failed to create user: the web service cannot be reached.'],
    ['a failing service', replyFailure(500, 'Failed to create user'), 'Failed to create user: the web service failed to handle the request (HTTP 500).'],
  ])('a failed create (%s) shows inside the dialog, which keeps its values', async (_name, failure, text) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    fakes.api.createUser.mockRejectedValueOnce(failure);
    await studio([account('u1', {})]);
    fireEvent.click(screen.getByRole('button', { name: 'Add Member' }));
    fireEvent.change(within(addDialog()).getByLabelText('Email Address'), { target: { value: 'n@t.test' } });
    fireEvent.change(within(addDialog()).getByLabelText('Display Name'), { target: { value: 'New' } });
    fireEvent.change(within(addDialog()).getByLabelText('Temporary Password'), { target: { value: 'Typed-1' } });
    fireEvent.click(within(addDialog()).getByRole('button', { name: 'Create Account' }));
    for (let i = 0; i < 4; i += 1) await act(async () => undefined);
    expect(within(addDialog()).getByRole('alert').textContent).toBe(text);
    expect(alert).not.toHaveBeenCalled();
    expect(document.body.textContent).not.toContain('Failed to fetch');
    expect((within(addDialog()).getByLabelText('Email Address') as HTMLInputElement).value).toBe('n@t.test');

    // Opened again, the dialog starts without the old failure.
    fireEvent.click(within(addDialog()).getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByRole('button', { name: 'Add Member' }));
    expect(within(addDialog()).queryByRole('alert')).toBeNull();
  });

  it('a failure of a create whose dialog was closed and opened again stays out of the new opening', async () => {
    let fail: (error: Error) => void = () => undefined;
    fakes.api.createUser.mockImplementationOnce(() => new Promise((_, reject) => (fail = reject)));
    await studio([account('u1', {})]);
    fireEvent.click(screen.getByRole('button', { name: 'Add Member' }));
    fireEvent.click(within(addDialog()).getByRole('button', { name: 'Create Account' }));
    // Cancel stays usable while the account is being created.
    fireEvent.click(within(addDialog()).getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByRole('button', { name: 'Add Member' }));
    await act(async () => fail(new Error('Email already registered')));
    expect(within(addDialog()).queryByRole('alert')).toBeNull();
  });

  it.each([
    ['the signed-in account', 'me', null, 'You cannot delete your own active account.'],
    ['a refusal', 'u2', new Error('Not allowed'), 'Failed to delete user: Not allowed.'],
    ['no connection', 'u2', networkFailure(new TypeError('Failed to fetch')), 'Failed to delete user: the web service cannot be reached.'],
  ])('a deletion stopped by %s is said in the account editor and keeps the account', async (_name, id, failure, text) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    fakes.api.getCurrentUser.mockReturnValue({ id: 'me' });
    fakes.api.deleteUser.mockRejectedValueOnce(failure);
    await studio([account(id, {})]);
    fireEvent.click(screen.getByRole('button', { name: 'Delete User' }));
    for (let i = 0; i < 4; i += 1) await act(async () => undefined);
    expect(screen.getByTestId('team-save-message').textContent).toBe(text);
    expect(alert).not.toHaveBeenCalled();
    expect(screen.getByTestId(`team-account-${id}`)).toBeTruthy();
  });
});
