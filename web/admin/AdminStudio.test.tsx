import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { vi } from 'vitest';
import { calledNames, fakeApi, renderStudio, settle, title, user, type FakeApi } from './testing/studio_fakes';

const fakes = vi.hoisted(() => ({ api: {} as Record<string, unknown> }));
vi.mock('../frame/api/client', async (original) => ({
  ...(await original<object>()),
  apiClient: new Proxy({}, { get: (_target, name: string) => fakes.api[name] }),
}));

let api: FakeApi;
beforeEach(() => {
  api = fakeApi();
  fakes.api = api;
});
afterEach(cleanup);

const tabLabels = () => screen.getAllByRole('tab').map((tab) => tab.textContent);
const clickTab = async (label: string) => {
  fireEvent.click(screen.getByRole('tab', { name: new RegExp(`^${label}`) }));
  await settle();
};

describe('what each role sees', () => {
  it.each([
    ['a user', user('user')],
    ['a playtester', user('playtester')],
    ['a developer', user('developer')],
    ['nobody signed in', null],
  ])('%s gets the title studio with two tabs', async (_name, currentUser) => {
    await renderStudio({ currentUser });
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Title Studio Console');
    expect(screen.getByText('Manage your game catalog entry, builds, collaborators, and public listing')).toBeTruthy();
    expect(tabLabels()).toEqual(['My Games', 'Greenlight Pitches']);
  });

  it('an administrator gets the console with six tabs and every title', async () => {
    await renderStudio({ currentUser: user('admin'), apps: [title('a'), title('b', { canAdmin: false })] });
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Admin Studio Console');
    expect(tabLabels()).toEqual(['Projects & Catalog', 'Public Submissions', 'Greenlight Pitches', 'Team & Permissions', 'Feedback & Ideas', 'Launcher Releases']);
    expect(within(screen.getByRole('list', { name: 'Titles' })).getAllByRole('button').map((b) => b.dataset.titleId)).toEqual(['a', 'b']);
  });

  it('an owner lists what they own or administer, and pitches only what they own', async () => {
    const apps = [title('mine', { ownerId: 'u1' }), title('theirs', { ownerId: 'u2' }), title('helping', { canAdmin: true })];
    await renderStudio({ apps, initialAppId: 'helping' });
    expect(within(screen.getByRole('list', { name: 'Titles' })).getAllByRole('button').map((b) => b.dataset.titleId)).toEqual(['mine', 'helping']);
    await clickTab('Greenlight Pitches');
    // The editor's title is not owned, so the pitch manager starts with the first owned one.
    expect(screen.getByTestId('pitch-manager').textContent).toContain('MINE');
  });

  it('a title administered but not owned is not given to the Greenlight tab', async () => {
    await renderStudio({ apps: [title('helping', { canAdmin: true })] });
    await clickTab('Greenlight Pitches');
    expect(screen.getByTestId('pitch-manager').textContent).toContain('No owned titles found');
  });
});

describe('the title the studio opens with', () => {
  it.each([
    ['the named title', 'b', 'b'],
    ['the first visible one when the named title is not administered', 'hidden', 'a'],
    ['the first visible one without a name', null, 'a'],
  ])('is %s', async (_name, initialAppId, expected) => {
    await renderStudio({ apps: [title('a', { isOwner: true }), title('hidden'), title('b', { isOwner: true })], initialAppId });
    expect((screen.getByLabelText('Unique Slug / ID') as HTMLInputElement).value).toBe(expected);
    expect(api.getAppAccess.mock.calls).toEqual([[expected]]);
    expect(screen.queryByTestId('drafting-banner')).toBeNull();
  });

  it('is a new draft when no title is visible', async () => {
    await renderStudio({ apps: [title('hidden')], initialAppId: 'hidden' });
    expect((screen.getByLabelText('Game Name') as HTMLInputElement).value).toBe('New Project');
    expect(screen.getByTestId('drafting-banner')).toBeTruthy();
    expect(api.getAppAccess).not.toHaveBeenCalled();
  });
});

describe('what the studio asks the web API', () => {
  it('a non-administrator never asks for the service-wide lists, on any tab', async () => {
    await renderStudio({ apps: [title('a', { isOwner: true })] });
    await clickTab('Greenlight Pitches');
    await clickTab('My Games');
    // The pitch versions are the owner's own title's, not a service-wide list.
    expect(calledNames(api)).toEqual(['fetchAppPitchVersions', 'getAppAccess', 'getR2StorageSummary']);
    expect(api.fetchAppPitchVersions.mock.calls).toEqual([['a']]);
  });

  it('an administrator prefetches the badges, and each tab loads its list on every visit', async () => {
    await renderStudio({ currentUser: user('admin'), apps: [title('a')] });
    expect(calledNames(api)).toEqual(['getAdminFeedback', 'getAppAccess', 'getPendingSubmissions', 'getR2StorageSummary']);
    expect(api.getAdminFeedback.mock.calls).toEqual([[]]);
    const visits: [string, string][] = [
      ['Team & Permissions', 'fetchUsers'],
      ['Launcher Releases', 'getLauncherReleases'],
      ['Feedback & Ideas', 'getAdminFeedback'],
      ['Public Submissions', 'getPendingSubmissions'],
    ];
    for (const [tab, call] of visits) {
      const before = api[call].mock.calls.length;
      await clickTab(tab);
      expect(api[call].mock.calls.length, tab).toBe(before + 1);
    }
    expect(api.getR2StorageSummary).toHaveBeenCalledTimes(1);
  });

  it('the header refreshes the tab it belongs to', async () => {
    await renderStudio({ currentUser: user('admin') });
    await clickTab('Launcher Releases');
    fireEvent.click(screen.getByRole('button', { name: 'Refresh Releases' }));
    await settle();
    expect(api.getLauncherReleases).toHaveBeenCalledTimes(2);
    await clickTab('Greenlight Pitches');
    expect(screen.queryByRole('button', { name: /^(Add New Game|Refresh)/ })).toBeNull();
  });
});

describe('badges', () => {
  it('count pending submissions and open feedback before those tabs are visited', async () => {
    api.getPendingSubmissions.mockResolvedValue([title('p1', { submissionStatus: 'pending' }), title('p2', { submissionStatus: 'pending' }), title('ok', { submissionStatus: 'approved' })]);
    api.getAdminFeedback.mockResolvedValue([{ id: 'f1', status: 'open' }, { id: 'f2', status: 'resolved' }]);
    await renderStudio({ currentUser: user('admin') });
    expect(screen.getByTestId('badge-submissions').textContent).toBe('2');
    expect(screen.getByTestId('badge-feedback').textContent).toBe('1');
  });

  it('are not shown for 0, nor when the prefetch fails', async () => {
    api.getAdminFeedback.mockRejectedValue(new Error('down'));
    await renderStudio({ currentUser: user('admin') });
    expect(screen.queryByTestId('badge-submissions')).toBeNull();
    expect(screen.queryByTestId('badge-feedback')).toBeNull();
  });
});

describe('switching and closing', () => {
  it('keeps an unsaved edit across tabs', async () => {
    await renderStudio({ apps: [title('a', { isOwner: true })] });
    fireEvent.change(screen.getByLabelText('Tagline'), { target: { value: 'Unsaved' } });
    await clickTab('Greenlight Pitches');
    await clickTab('My Games');
    expect((screen.getByLabelText('Tagline') as HTMLInputElement).value).toBe('Unsaved');
  });

  it('the close button and the form foot close at once', async () => {
    const { props } = await renderStudio({ apps: [title('a', { isOwner: true })] });
    fireEvent.click(screen.getByRole('button', { name: 'Close studio' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });

  it('"Add New Game" starts a draft and empties the collaborators', async () => {
    api.getAppAccess.mockResolvedValue([{ userId: 'u9', displayName: 'Kai', accessLevel: 'developer' }]);
    await renderStudio({ apps: [title('a', { isOwner: true })] });
    expect(screen.getAllByTestId('collaborator-row')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Add New Game' }));
    await settle();
    expect(screen.getByTestId('drafting-banner')).toBeTruthy();
    expect(screen.queryAllByTestId('collaborator-row')).toHaveLength(0);
  });
});
