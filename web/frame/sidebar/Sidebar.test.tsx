import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CurrentUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { scrollElementTo, viewportWrapper } from '../testing/viewport';
import { WINDOWED_FROM } from './LibraryList';
import { Sidebar, type SidebarProps } from './Sidebar';
import { librarySecondLine } from './sidebar_rules';

const apps = [
  { id: 'ombertide', name: 'Ombertide', tags: ['Action'], userAccessLevel: 'developer', developmentConfig: { enabled: true, engine: 'unreal' } },
  { id: 'peskwin', name: 'Peskwin', tags: [], userAccessLevel: 'playtester', packagedConfig: { enabled: false } },
] as unknown as CatalogApp[];
const user = (fields: Partial<CurrentUser> = {}) => ({ id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 1234, ...fields }) as CurrentUser;

function renderSidebar(props: Partial<SidebarProps> = {}) {
  const all: SidebarProps = {
    apps,
    selectedAppId: 'ombertide',
    onSelectApp: vi.fn(),
    onToggleFollow: vi.fn(),
    onSelectDMs: vi.fn(),
    currentUser: user(),
    onSwitchUser: vi.fn(),
    onOpenSettings: vi.fn(),
    onOpenAdmin: vi.fn(),
    onOpenLogin: vi.fn(),
    onOpenChangePassword: vi.fn(),
    onOpenUpdate: vi.fn(),
    currentVersion: '0.1.38',
    onTogglePersonaMode: vi.fn(),
    ...props,
  };
  render(<Sidebar {...all} />, { wrapper: viewportWrapper({ width: 1280, height: 800 }) });
  return all;
}

afterEach(cleanup);

describe('Sidebar', () => {
  it.each([
    ['a plain account', false, user()],
    ['an administrator', true, user({ globalRole: 'admin' })],
    ['a title developer', true, user({ projectAccess: { ombertide: 'developer' } })],
    ['nobody', false, null],
  ])('the persona switch for %s shown: %s', (_name, shown, account) => {
    renderSidebar({ currentUser: account });
    expect(screen.queryByRole('button', { name: 'Dev Studio' }) !== null).toBe(shown);
  });

  it('the followed filter without followed titles offers to show all again', () => {
    renderSidebar();
    fireEvent.click(screen.getByRole('button', { name: 'Followed' }));
    expect(screen.getByText('No followed games')).toBeTruthy();
    expect(screen.getByText('All (2)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Show All Games' }));
    expect(screen.getAllByRole('button', { name: /Ombertide|Peskwin/ })).toHaveLength(2);
  });

  it('a star follows without selecting the row', () => {
    const props = renderSidebar();
    fireEvent.click(screen.getAllByTitle('Follow this game')[1]);
    expect(props.onToggleFollow).toHaveBeenCalledWith('peskwin');
    expect(props.onSelectApp).not.toHaveBeenCalled();
  });

  it.each([
    [0, null],
    [3, '3'],
  ])('%s unread messages show badge %s', (count, badge) => {
    renderSidebar({ unreadDMsCount: count });
    expect(screen.queryByTestId('unread-badge')?.textContent ?? null).toBe(badge);
  });

  it('signing out hands the account to the shell\'s sign-out, which clears the token itself once the session ended, then opens the sign-in', async () => {
    const { apiClient } = await import('../api/client');
    const order: string[] = [];
    vi.spyOn(apiClient, 'clearAuthToken').mockImplementation(() => void order.push('clear'));
    const props = renderSidebar({ onSwitchUser: (u) => order.push(`switch ${u}`), onOpenLogin: () => order.push('login') });
    fireEvent.click(screen.getByRole('button', { name: 'Account options' }));
    expect(screen.getByText('Team Member')).toBeTruthy();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Sign Out' }));
    expect(order).toEqual(['switch null', 'login']);
    expect(props.onOpenAdmin).not.toHaveBeenCalled();
  });

  it.each([
    ['Sign Out', 'Sign Out Anyway', ['switch null', 'login']],
    ['Switch Account / Sign In', 'Switch Account Anyway', ['login']],
  ])('with a game running, "%s" first asks; keeping on playing changes nothing', (entry, anyway, leaves) => {
    const order: string[] = [];
    renderSidebar({ runningAppIds: new Set(['peskwin']), onSwitchUser: (u) => order.push(`switch ${u}`), onOpenLogin: () => order.push('login') });
    const choose = () => {
      fireEvent.click(screen.getByRole('button', { name: 'Account options' }));
      fireEvent.click(screen.getByRole('menuitem', { name: entry }));
      return screen.getByRole('dialog', { name: 'A game is still running' });
    };
    expect(choose().textContent).toContain('Peskwin is still running.');
    fireEvent.click(screen.getByRole('button', { name: 'Keep Playing' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(order).toEqual([]);
    choose();
    fireEvent.click(screen.getByRole('button', { name: anyway }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(order).toEqual(leaves);
  });

  it.each([
    ['player', 0, 'Action'],
    ['player', 1, ''],
    ['developer', 0, 'DEV · UNREAL'],
    ['developer', 1, 'TEST'],
  ] as const)('the %s line of title %s is "%s"', (persona, index, line) => expect(librarySecondLine(apps[index], persona)).toBe(line));
});

// A library of `count` titles, every third one followed.
const library = (count: number) =>
  Array.from({ length: count }, (_, index) => ({ id: `t${index}`, name: `Title ${index}`, tags: ['Action'], isFollowed: index % 3 === 0 })) as unknown as CatalogApp[];
const rows = () => within(screen.getByTestId('library')).queryAllByRole('listitem');
const row = (index: number) => document.querySelector<HTMLElement>(`button[data-app-id="t${index}"]`);

describe('the library list', () => {
  it('draws every title of an ordinary library in one plain list', () => {
    renderSidebar({ apps: library(WINDOWED_FROM - 1), selectedAppId: 't5' });
    expect(rows()).toHaveLength(WINDOWED_FROM - 1);
    expect(rows()[0].getAttribute('aria-setsize')).toBeNull();
    expect(row(5)!.getAttribute('aria-current')).toBe('true');
  });

  it('windows a long library: a few rows, placed in the whole list, that select and follow as before', async () => {
    const props = renderSidebar({ apps: library(3_000), selectedAppId: 't1' });
    // The windowed list loads as a chunk of its own; meanwhile the first rows are drawn plainly.
    await vi.waitFor(() => expect(rows()[0]?.getAttribute('aria-setsize')).toBe('3000'));
    expect(rows().length).toBeLessThan(40);
    expect(screen.getByText('All (3000)')).toBeTruthy();
    expect(row(1)!.getAttribute('aria-current')).toBe('true');

    const scroller = screen.getByTestId('library').parentElement!;
    scrollElementTo(scroller, 51 * 2_000);
    await vi.waitFor(() => expect(row(2000)).not.toBeNull());
    expect(row(1)).toBeNull();
    fireEvent.click(row(2001)!);
    expect(props.onSelectApp).toHaveBeenCalledWith('t2001');
    fireEvent.click(within(row(2002)!.closest('li')!).getByTitle('Follow this game'));
    expect(props.onToggleFollow).toHaveBeenCalledWith('t2002');
    expect(props.onSelectApp).toHaveBeenCalledTimes(1);

    // Only the followed thousand under the followed filter, still windowed.
    fireEvent.click(screen.getByRole('button', { name: 'Followed' }));
    await vi.waitFor(() => expect(rows()[0]?.getAttribute('aria-setsize')).toBe('1000'));
  });
});

describe("a long catalogue's first screen", () => {
  // What the sidebar shows of the library: its counts, its first rows and the persona switch.
  const shown = () => ({
    all: screen.getByRole('button', { name: /^All \(/ }).textContent,
    followed: screen.getByRole('button', { name: 'Followed' }).textContent,
    browse: screen.getByRole('button', { name: /Browse Catalog/ }).textContent,
    rows: [...document.querySelectorAll('[data-testid=library] button[data-app-id]')].slice(0, 12).map((button) => button.getAttribute('data-app-id')),
    personaSwitch: screen.queryByRole('button', { name: 'Dev Studio' }) !== null,
  });

  // The list the shell held meanwhile: none yet, or this machine's copy, shown while the service
  // was slow to answer.
  it.each([
    ['owns a title', user(), true, []],
    ['owns none', user({ id: 'u2' }), false, []],
    ['owns a title, over the copy held', user(), true, apps],
  ])('is what the whole list then shows, for an account that %s', async (_name, account, developer, held) => {
    const whole = library(3_000);
    whole[2_999] = { ...whole[2_999], ownerId: 'u1' };
    const first = { rows: whole.slice(0, 40), total: whole.length, followed: 1_000, grants: [{ ownerId: 'u1' }] };
    renderSidebar({ apps: held, first, currentUser: account, selectedAppId: 't0', onSelectBrowse: vi.fn() });
    const early = shown();
    cleanup();
    renderSidebar({ apps: whole, first: null, currentUser: account, selectedAppId: 't0', onSelectBrowse: vi.fn() });
    await vi.waitFor(() => expect(rows()[0]?.getAttribute('aria-setsize')).toBe('3000'));
    expect(early).toEqual(shown());
    expect(early).toMatchObject({ all: 'All (3000)', followed: ' 1000', personaSwitch: developer });
  });
});
