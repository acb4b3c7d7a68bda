// Replies that answer after the studio moved on: each case starts an operation on one title
// (or account, or dialog), holds the web API's answer back, moves the studio elsewhere, then
// lets the answer come. What is saved and shown must belong to the item the operation was for.
import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../frame/catalog/types';
import { deferred } from '../frame/testing/deferred';
import { AdminStudio, type AdminStudioProps } from './AdminStudio';
import { fakeApi, renderStudio, settle, title, user, type FakeApi } from './testing/studio_fakes';

const fakes = vi.hoisted(() => ({ api: {} as Record<string, unknown> }));
vi.mock('../frame/api/client', async (original) => ({
  ...(await original<object>()),
  apiClient: new Proxy({}, { get: (_target, name: string) => fakes.api[name] }),
}));

let api: FakeApi;
beforeEach(() => {
  api = fakeApi();
  fakes.api = api;
  vi.spyOn(window, 'confirm').mockReturnValue(true);
  vi.spyOn(window, 'alert').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const channel = (version: string) => ({ version, buildNumber: 1, downloadUrl: `https://dl.test/${version}.zip`, sizeBytes: 10, releaseNotes: '', updatedAt: '' });
const packaged = (id: string, fields: Partial<CatalogApp> = {}) =>
  title(id, { ownerId: 'u1', packagedConfig: { enabled: true, executableRelativePath: 'game', channels: { release: channel(`${id}-1`) } }, ...fields } as Partial<CatalogApp>);
const pick = (id: string) => fireEvent.click(within(screen.getByRole('list', { name: 'Titles' })).getByRole('button', { name: new RegExp(`^${id.toUpperCase()}`) }));
const field = (label: string) => (screen.getByLabelText(label) as HTMLInputElement).value;
const savedCalls = (onSaveApp: unknown) => vi.mocked(onSaveApp as (app: CatalogApp, previous?: string | null) => Promise<void>).mock.calls.map(([app, previous]) => ({ app, previous }));
const clickTab = async (label: string) => {
  fireEvent.click(screen.getByRole('tab', { name: new RegExp(`^${label}`) }));
  await settle();
};

interface HeldCase {
  name: string;
  // Sets up the replies (the held one among them) and renders the studio.
  open: () => Promise<{ props: AdminStudioProps; rerender: (ui: React.ReactElement) => void }>;
  // Starts the operation on the first item.
  start: () => unknown;
  // Moves the studio to another item while the answer is held back.
  moveOn: (view: { props: AdminStudioProps; rerender: (ui: React.ReactElement) => void }) => unknown;
  // Lets the held answer come.
  release: () => unknown;
  check: (props: AdminStudioProps) => void | Promise<void>;
}

const two = (fields: Partial<CatalogApp> = {}) => [title('a', { ownerId: 'u1', ...fields }), title('b', { ownerId: 'u1', ...fields })];
const version = (appId: string) => ({ pitch: { id: `${appId}-pitch`, appId, title: `${appId.toUpperCase()}-deck`, versionNumber: 1, status: 'draft' }, totalVotes: 0, recentVotes: [] });
const resetDialog = () => screen.getByRole('dialog', { name: 'Reset User Password' });

function heldCases(): HeldCase[] {
  const held = deferred<unknown>();
  let password = '';
  const loads = new Map<string, ReturnType<typeof deferred<unknown[]>>>();
  return [
    {
      name: '"Cancel Submission" on A, then B: A is saved as withdrawn, B keeps its approval',
      open: () => {
        api.cancelAppSubmission.mockReturnValue(held.promise);
        return renderStudio({ apps: [title('a', { ownerId: 'u1', submissionStatus: 'pending' }), title('b', { ownerId: 'u1', submissionStatus: 'approved', defaultAccess: 'public' })], initialAppId: 'a' });
      },
      start: () => fireEvent.click(screen.getByRole('button', { name: 'Cancel Submission' })),
      moveOn: () => pick('b'),
      release: () => held.resolve(undefined),
      check: (props) => {
        expect(api.cancelAppSubmission.mock.calls).toEqual([['a']]);
        expect(savedCalls(props.onSaveApp).map(({ app, previous }) => [app.id, app.submissionStatus, previous])).toEqual([['a', 'none', 'a']]);
        expect(field('Unique Slug / ID')).toBe('b');
        expect(screen.getByTestId('visibility-indicator').textContent).toContain('Approved');
      },
    },
    {
      name: '"Delete Archive" of A\'s channel, then B: A loses its entry, B keeps its own',
      open: () => {
        api.deletePackagedBuild.mockReturnValue(held.promise);
        return renderStudio({ apps: [packaged('a'), packaged('b')], initialAppId: 'a' });
      },
      start: () => fireEvent.click(screen.getByRole('button', { name: 'Delete Archive' })),
      moveOn: () => {
        pick('b');
        // B's own channel of the same name is not the one being deleted.
        expect((screen.getByRole('button', { name: 'Delete Archive' }) as HTMLButtonElement).disabled).toBe(false);
      },
      release: () => held.resolve(undefined),
      check: (props) => {
        expect(api.deletePackagedBuild.mock.calls).toEqual([['a', 'release']]);
        expect(savedCalls(props.onSaveApp).map(({ app, previous }) => [app.id, Object.keys(app.packagedConfig?.channels ?? {}), previous])).toEqual([['a', [], 'a']]);
        expect(screen.getAllByTestId('channel-row').map((row) => row.textContent)).toEqual([expect.stringContaining('b-1')]);
      },
    },
    {
      name: '"Add Access" on A, then B: B lists its own collaborators and revokes under its own id',
      open: () => {
        api.addAppAccess.mockReturnValue(held.promise);
        api.getAppAccess.mockImplementation(async (appId: string) => [{ userId: `${appId}-friend`, displayName: `${appId.toUpperCase()} Friend`, accessLevel: 'playtester' }]);
        return renderStudio({ apps: two(), initialAppId: 'a' });
      },
      start: () => {
        fireEvent.change(screen.getByLabelText('Player email address or User ID'), { target: { value: 'cara@x.test' } });
        fireEvent.click(screen.getByRole('button', { name: 'Add Access' }));
      },
      moveOn: () => pick('b'),
      release: () => held.resolve({ collaborator: { displayName: 'Cara' } }),
      check: async () => {
        expect(api.addAppAccess.mock.calls).toEqual([['a', 'cara@x.test', 'playtester']]);
        // A's list is not asked for again under B, and nothing of A's grant shows there.
        expect(api.getAppAccess.mock.calls).toEqual([['a'], ['b']]);
        expect(screen.queryByText('A Friend')).toBeNull();
        expect(screen.getByText('B Friend')).toBeTruthy();
        expect(screen.queryByText(/Access granted/)).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: /Revoke/ }));
        await settle();
        expect(api.removeAppAccess.mock.calls).toEqual([['b', 'b-friend']]);
      },
    },
    {
      name: 'A\'s collaborator list answering after B\'s does not land under B',
      open: () => {
        api.getAppAccess.mockImplementation((appId: string) => (appId === 'a' ? held.promise : Promise.resolve([{ userId: 'bee', displayName: 'Bee', accessLevel: 'developer' }])));
        return renderStudio({ apps: two(), initialAppId: 'a' });
      },
      start: () => undefined,
      moveOn: () => pick('b'),
      release: () => held.resolve([{ userId: 'ace', displayName: 'Ace', accessLevel: 'developer' }]),
      check: () => {
        expect(screen.queryByText('Ace')).toBeNull();
        expect(screen.getByText('Bee')).toBeTruthy();
      },
    },
    {
      name: 'two quick switches of "Select Game:": A\'s versions answering last are not shown, and actions carry B',
      open: () => {
        api.fetchAppPitchVersions.mockImplementation((appId: string) => {
          const load = deferred<unknown[]>();
          loads.set(appId, load);
          return load.promise;
        });
        return renderStudio({ apps: two(), initialAppId: 'a' });
      },
      start: () => clickTab('Greenlight Pitches'),
      moveOn: async () => {
        fireEvent.change(screen.getByLabelText('Select Game:'), { target: { value: 'b' } });
        await settle();
        loads.get('b')?.resolve([version('b')]);
      },
      release: () => loads.get('a')?.resolve([version('a')]),
      check: async () => {
        expect(screen.getByTestId('pitch-manager').textContent).toContain('B-deck');
        expect(screen.getByTestId('pitch-manager').textContent).not.toContain('A-deck');
        fireEvent.click(screen.getByRole('button', { name: 'Make Active' }));
        await settle();
        expect(api.updatePitchStatus.mock.calls).toEqual([['b', 'b-pitch', 'active']]);
      },
    },
    {
      name: 'a reset password for X answering after Cancel and "Reset Password" for Y: Y\'s dialog stays with its password',
      open: () => {
        api.resetUserPassword.mockReturnValue(held.promise);
        api.fetchUsers.mockResolvedValue([
          { id: 'x', email: 'x@t.test', displayName: 'Xena', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 },
          { id: 'y', email: 'y@t.test', displayName: 'Yuri', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 },
        ]);
        return renderStudio({ currentUser: user('admin') });
      },
      start: async () => {
        await clickTab('Team & Permissions');
        fireEvent.click(screen.getByRole('button', { name: 'Reset Password' }));
        fireEvent.click(within(resetDialog()).getByRole('button', { name: 'Save New Password' }));
      },
      moveOn: () => {
        fireEvent.click(within(resetDialog()).getByRole('button', { name: 'Cancel' }));
        fireEvent.click(screen.getByTestId('team-account-y'));
        fireEvent.click(screen.getByRole('button', { name: 'Reset Password' }));
        password = (within(resetDialog()).getByLabelText('New password') as HTMLInputElement).value;
      },
      release: () => held.resolve(undefined),
      check: () => {
        expect(resetDialog().textContent).toContain('Yuri (y@t.test)');
        expect((within(resetDialog()).getByLabelText('New password') as HTMLInputElement).value).toBe(password);
        expect(api.resetUserPassword.mock.calls.map(([id]) => id)).toEqual(['x']);
      },
    },
    {
      name: '"Add New Game" before the catalogue reload ends: the draft shows no other title\'s collaborators',
      open: () => {
        api.getAppAccess.mockReturnValue(held.promise);
        return renderStudio({ apps: [] });
      },
      start: () => fireEvent.click(screen.getByRole('button', { name: 'Add New Game' })),
      moveOn: ({ props, rerender }) => rerender(<AdminStudio {...props} apps={[title('a', { ownerId: 'u1' })]} />),
      release: () => held.resolve([{ userId: 'ace', displayName: 'Ace', accessLevel: 'developer' }]),
      check: () => {
        expect(screen.getByTestId('drafting-banner')).toBeTruthy();
        expect(screen.queryByText('Ace')).toBeNull();
        expect(api.getAppAccess).not.toHaveBeenCalled();
      },
    },
    {
      name: 'a save of A answering after the switch to B leaves B\'s form and id alone',
      open: () => renderStudio({ apps: two(), initialAppId: 'a', onSaveApp: vi.fn().mockReturnValueOnce(held.promise).mockResolvedValue(undefined) }),
      start: () => fireEvent.click(screen.getByRole('button', { name: 'Save Game Configuration' })),
      moveOn: () => pick('b'),
      release: () => held.resolve(undefined),
      check: async (props) => {
        expect(screen.queryByTestId('save-message')).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: 'Save Game Configuration' }));
        await settle();
        // B is saved as itself, not as a rename of A.
        expect(savedCalls(props.onSaveApp).map(({ app, previous }) => [app.id, previous])).toEqual([
          ['a', 'a'],
          ['b', 'b'],
        ]);
      },
    },
  ];
}

describe('an answer held back until the studio moved on belongs to the item it was asked for', () => {
  // Each run builds the cases afresh, so that every case has answers of its own to hold.
  it.each(heldCases().map((entry) => entry.name))('%s', async (name) => {
    const fresh = heldCases().find((entry) => entry.name === name) as HeldCase;
    const view = await fresh.open();
    await fresh.start();
    await fresh.moveOn(view);
    fresh.release();
    await settle();
    await fresh.check(view.props);
  });
});
