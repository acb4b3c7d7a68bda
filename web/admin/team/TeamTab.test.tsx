import { act, cleanup, fireEvent, render, renderHook, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame';
import type { AdminUser } from '../../frame/api/admin';
import { TeamTab } from './TeamTab';
import { useTeamTab } from './useTeamTab';

const fakes = vi.hoisted(() => ({ api: { fetchUsers: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const APPS = [{ id: 'alpha', name: 'Alpha', tagline: '' }, { id: 'beta', name: 'Beta', tagline: '' }] as CatalogApp[];
const account = (id: string, fields: Partial<AdminUser>): AdminUser => ({ id, email: `${id}@t.test`, displayName: id, globalRole: 'user', projectAccess: {}, tovrenBucks: 1250, ...fields });

afterEach(cleanup);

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
