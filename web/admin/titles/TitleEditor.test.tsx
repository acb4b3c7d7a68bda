import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiFailure, networkFailure, SavedLocallyFailure } from '../../frame/api/failures';
import type { CatalogApp } from '../../frame/catalog/types';
import { fakeApi, renderStudio, settle, title, user, type FakeApi } from '../testing/studio_fakes';
import type { StoreListingModalProps } from './store_listing/StoreListingModal';
import { deferred } from '../../frame/testing/deferred';

const fakes = vi.hoisted(() => ({ api: {} as Record<string, unknown>, storeDialogs: [] as unknown[] }));
vi.mock('../../frame/api/client', async (original) => ({
  ...(await original<object>()),
  apiClient: new Proxy({}, { get: (_target, name: string) => fakes.api[name] }),
}));
// The copilot has its own tests; here it only shows what the editor hands it and applies.
vi.mock('./store_listing/StoreListingModal', () => ({
  StoreListingModal: (props: StoreListingModalProps) => {
    fakes.storeDialogs.push(props);
    return (
      <button type="button" onClick={() => props.onApplyStoreListing({ tagline: 'Fresh hook', description: 'New copy', tags: ['Co-op'] })}>
        fake apply
      </button>
    );
  },
}));

let api: FakeApi;
beforeEach(() => {
  api = fakeApi();
  fakes.api = api;
  fakes.storeDialogs = [];
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const saveButton = () => screen.getByRole('button', { name: 'Save Game Configuration' });
const pick = (id: string) => fireEvent.click(within(screen.getByRole('list', { name: 'Titles' })).getByRole('button', { name: new RegExp(`^${id.toUpperCase()}`) }));
const owned = (id: string, fields: Partial<CatalogApp> = {}) => title(id, { ownerId: 'u1', ...fields });

async function save() {
  fireEvent.click(saveButton());
  await settle();
}

describe('the form fields', () => {
  it.each([
    ['My Game!', 'my-game-'],
    ['Vantrel 2: Rise', 'vantrel-2--rise'],
    ['ok-id-9', 'ok-id-9'],
  ])('the slug %j is stored as %j', async (typed, stored) => {
    await renderStudio({ apps: [owned('a')] });
    type('Unique Slug / ID', typed);
    expect(field('Unique Slug / ID').value).toBe(stored);
  });

  it('Enter in the tag input adds the tag once and does not save', async () => {
    const { props } = await renderStudio({ apps: [owned('a', { tags: ['Action'] })] });
    const input = field('Discovery Tags (Genres, Engine, Features)');
    for (const text of ['Roguelike', 'Roguelike', 'action']) {
      type('Discovery Tags (Genres, Engine, Features)', text);
      fireEvent.keyDown(input, { key: 'Enter' });
    }
    expect(screen.getAllByTestId('tag-chip').map((chip) => chip.textContent)).toEqual(['Action', 'Roguelike', 'action']);
    // The repeated tag stays in the input.
    expect(input.value).toBe('');
    expect(props.onSaveApp).not.toHaveBeenCalled();
  });

  it('a suggestion leaves the suggestions and the next one takes its place', async () => {
    await renderStudio({ apps: [owned('a')] });
    const suggestions = () => screen.getAllByRole('button', { name: /^\+ / }).map((b) => b.textContent);
    expect(suggestions()).toEqual(['+ Action', '+ Multiplayer', '+ Survival', '+ Singleplayer', '+ FPS', '+ Roguelike']);
    fireEvent.click(screen.getByRole('button', { name: '+ Survival' }));
    expect(suggestions()).toEqual(['+ Action', '+ Multiplayer', '+ Singleplayer', '+ FPS', '+ Roguelike', '+ Arcade']);
  });

  it('a new draft shows Perforce without storing a provider until the select changes', async () => {
    const { props } = await renderStudio({ apps: [] });
    expect((screen.getByLabelText('Source Control Provider') as HTMLSelectElement).value).toBe('perforce');
    await save();
    const saved = vi.mocked(props.onSaveApp).mock.calls[0][0];
    expect(saved.developmentConfig).not.toHaveProperty('sourceControl');
    expect(saved.ownerId).toBe('u1');
  });

  it('an administrator picks the visibility; an owner sees where the listing stands', async () => {
    const { unmount } = await renderStudio({ currentUser: user('admin'), apps: [owned('a')] });
    fireEvent.change(screen.getByLabelText('Catalog Visibility'), { target: { value: 'public' } });
    expect(screen.getByTestId('listing-badge').textContent).toBe('Publicly Listed');
    unmount();
    await renderStudio({ apps: [owned('a', { submissionStatus: 'approved' })] });
    expect(screen.getByTestId('visibility-indicator').textContent).toBe('Public (Approved)Approved by Admin');
  });
});

describe('saveTitle', () => {
  it('passes the previous id after an id change, then the new one', async () => {
    const { props } = await renderStudio({ apps: [owned('a')] });
    type('Unique Slug / ID', 'renamed');
    expect(screen.getByTestId('drafting-banner')).toBeTruthy();
    await save();
    await save();
    expect(vi.mocked(props.onSaveApp).mock.calls.map(([app, previous]) => [app.id, previous])).toEqual([
      ['renamed', 'a'],
      ['renamed', 'renamed'],
    ]);
    expect(screen.getByTestId('save-message').textContent).toBe('Game "A" saved successfully!');
  });

  it('a new title is saved without a previous id', async () => {
    const { props } = await renderStudio({ apps: [] });
    await save();
    expect(vi.mocked(props.onSaveApp).mock.calls[0][1]).toBeNull();
  });

  it.each([
    ['an empty name', 'Game Name', ''],
    ['an empty slug', 'Unique Slug / ID', ''],
    ['a bounty above 10,000', 'Match Callout Bounty (Tovren Bucks)', '10001'],
    ['a negative bounty', 'Match Callout Bounty (Tovren Bucks)', '-1'],
  ])('%s stops the save before anything is sent', async (_name, label, value) => {
    const { props } = await renderStudio({ apps: [owned('a')] });
    type(label, value);
    await save();
    expect(props.onSaveApp).not.toHaveBeenCalled();
  });

  it('clearing the bounty stores 0', async () => {
    const { props } = await renderStudio({ apps: [owned('a')] });
    type('Match Callout Bounty (Tovren Bucks)', '');
    await save();
    expect(vi.mocked(props.onSaveApp).mock.calls[0][0].matchmakingBounty).toBe(0);
  });

  it.each([
    ['its message', new Error('Title id already taken'), 'Title id already taken'],
    ['the fallback without one', {}, 'Failed to save game configuration.'],
  ])('a failed save shows %s and keeps the form', async (_name, failure, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onSaveApp = vi.fn(async () => Promise.reject(failure));
    await renderStudio({ apps: [owned('a')], onSaveApp });
    type('Tagline', 'Edited');
    await save();
    expect(screen.getByTestId('save-message').textContent).toBe(text);
    expect(field('Tagline').value).toBe('Edited');
    expect(screen.getByTestId('unsaved-mark').textContent).toBe('Unsaved changes');
    expect(console.error).toHaveBeenCalledWith('Failed to save game configuration:', failure);
    // Another title in the editor starts clean.
    pick('a');
    expect(screen.queryByTestId('unsaved-mark')).toBeNull();
  });

  it('a save kept on this machine only says so, and that it is not saved', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const failure = new SavedLocallyFailure(new ApiFailure('unreachable', 'x', { reason: 'timeout', causeText: 'the web service did not answer within 30 seconds' }));
    await renderStudio({ apps: [owned('a')], onSaveApp: vi.fn(async () => Promise.reject(failure)) });
    await save();
    expect(screen.getByTestId('save-message').textContent).toBe(
      'Game "A" was not saved to the web service: the web service did not answer within 30 seconds. It is kept on this machine only as a draft; save again once the service can be reached.',
    );
    expect(screen.getByTestId('unsaved-mark')).toBeTruthy();
  });

  it('the buttons are disabled while the host saves, and the message goes with its close button', async () => {
    let finish = () => undefined as void;
    const onSaveApp = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    await renderStudio({ apps: [owned('a')], onSaveApp });
    await save();
    expect(screen.getByRole('button', { name: 'Save Game Configuration...' })).toHaveProperty('disabled', true);
    finish();
    await settle();
    fireEvent.click(within(screen.getByTestId('save-message')).getByRole('button', { name: 'Dismiss message' }));
    expect(screen.queryByTestId('save-message')).toBeNull();
  });
});

describe('selectTitle and deleteTitle', () => {
  it('selecting another title drops unsaved edits and loads its collaborators', async () => {
    await renderStudio({ apps: [owned('a'), owned('b')] });
    type('Tagline', 'Unsaved');
    pick('b');
    await settle();
    expect(field('Unique Slug / ID').value).toBe('b');
    pick('a');
    await settle();
    expect(field('Tagline').value).toBe('');
    expect(api.getAppAccess.mock.calls).toEqual([['a'], ['b'], ['a']]);
  });

  it('editing never changes the catalogue record', async () => {
    const apps = [owned('a', { tags: ['Action'] })];
    await renderStudio({ apps });
    fireEvent.click(screen.getByRole('button', { name: 'Remove tag Action' }));
    expect(apps[0].tags).toEqual(['Action']);
  });

  it.each([
    ['selects the next listed title', [owned('a'), owned('b')], 'b', 'B'],
    ['starts a new draft after the only title', [owned('a')], null, 'New Project'],
  ])('deleting %s', async (_name, apps, nextId, nextName) => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { props } = await renderStudio({ apps });
    fireEvent.click(screen.getByRole('button', { name: 'Delete Game' }));
    await settle();
    expect(window.confirm).toHaveBeenCalledWith('Are you sure you want to delete A?');
    expect(props.onDeleteApp).toHaveBeenCalledWith('a');
    expect(field('Game Name').value).toBe(nextName);
    if (nextId) expect(field('Unique Slug / ID').value).toBe(nextId);
  });

  it('a deletion the web API did not confirm says so', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onDeleteApp = vi.fn(async () => Promise.reject(new ApiFailure('unreachable', 'The web service cannot be reached. Check the connection and try again.')));
    await renderStudio({ apps: [owned('a'), owned('b')], onDeleteApp });
    fireEvent.click(screen.getByRole('button', { name: 'Delete Game' }));
    await settle();
    expect(screen.getByTestId('save-message').textContent).toBe('Game "A" was not deleted. The web service cannot be reached. Check the connection and try again.');
  });

  it('a declined question deletes nothing', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(false);
    const { props } = await renderStudio({ apps: [owned('a')] });
    fireEvent.click(screen.getByRole('button', { name: 'Delete Game' }));
    expect(props.onDeleteApp).not.toHaveBeenCalled();
  });
});

describe('the store copilot from the editor', () => {
  it('opens with the form copy and applies into the form only', async () => {
    const { props } = await renderStudio({
      apps: [owned('a', { name: '', tagline: 'Old', description: 'Old copy', tags: ['Action'], matchmakingBounty: 75, developmentConfig: { enabled: true, engine: 'godot' } } as Partial<CatalogApp>)],
    });
    fireEvent.click(screen.getByRole('button', { name: 'AI Store & Marketing Copilot' }));
    expect(fakes.storeDialogs.at(-1)).toMatchObject({ appName: 'My Game', currentTagline: 'Old', currentDescription: 'Old copy', currentTags: ['Action'], engine: 'godot', bountyAmount: 75 });
    fireEvent.click(screen.getByRole('button', { name: 'fake apply' }));
    expect(field('Tagline').value).toBe('Fresh hook');
    expect((screen.getByLabelText('Description') as HTMLTextAreaElement).value).toBe('New copy');
    expect(screen.getAllByTestId('tag-chip').map((chip) => chip.textContent)).toEqual(['Co-op']);
    expect(props.onSaveApp).not.toHaveBeenCalled();
  });
});

describe('the public-listing panel', () => {
  it.each([
    ['a private title', {}, 'Private Title (Invite-Only)', 'Submit for Public Listing'],
    ['a pending one', { submissionStatus: 'pending', submissionNotes: 'Ready' }, 'Pending Public Review', 'Cancel Submission'],
    ['a rejected one', { submissionStatus: 'rejected', submissionNotes: 'Needs a trailer' }, 'Submission Not Approved', 'Resubmit for Public Review'],
    ['an approved one', { submissionStatus: 'approved' }, 'Publicly Listed', null],
  ] as [string, Partial<CatalogApp>, string, string | null][])('%s', async (_name, fields, badge, button) => {
    await renderStudio({ apps: [owned('a', fields)] });
    const panel = screen.getByTestId('listing-panel');
    expect(screen.getByTestId('listing-badge').textContent).toBe(badge);
    if (button) expect(within(panel).getByRole('button', { name: button })).toBeTruthy();
    expect(within(panel).queryByRole('button', { name: 'Approve Listing' })).toBeNull();
  });

  it('submitting opens the dialog and sends the notes', async () => {
    api.submitAppForPublic.mockResolvedValue({ success: true });
    const { props } = await renderStudio({ apps: [owned('a')] });
    fireEvent.click(screen.getByRole('button', { name: 'Submit for Public Listing' }));
    fireEvent.change(screen.getByLabelText('Submission Notes for Super Admin (Optional)'), { target: { value: 'Two maps' } });
    fireEvent.click(screen.getByRole('button', { name: 'Submit for Review' }));
    await settle();
    expect(api.submitAppForPublic).toHaveBeenCalledWith('a', 'Two maps');
    expect(screen.getByTestId('listing-badge').textContent).toBe('Pending Public Review');
    expect(vi.mocked(props.onSaveApp).mock.calls[0][0]).toMatchObject({ id: 'a', submissionStatus: 'pending', submissionNotes: 'Two maps' });
  });

  it.each([
    ['a refusal in its own words', new Error('Title needs a cover image'), 'Failed to submit game: Title needs a cover image.'],
    ['no connection', networkFailure(new TypeError('Failed to fetch')), 'Failed to submit game: the web service cannot be reached.'],
  ])('a failed submit (%s) is said inside its dialog, which keeps the notes', async (_name, failure, text) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    api.submitAppForPublic.mockRejectedValueOnce(failure);
    const { props } = await renderStudio({ apps: [owned('a')] });
    fireEvent.click(screen.getByRole('button', { name: 'Submit for Public Listing' }));
    const dialog = () => screen.getByRole('dialog', { name: 'Submit "A" for Public Listing' });
    fireEvent.change(within(dialog()).getByLabelText('Submission Notes for Super Admin (Optional)'), { target: { value: 'Two maps' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Submit for Review' }));
    await settle();
    expect(within(dialog()).getByRole('alert').textContent).toBe(text);
    expect(alert).not.toHaveBeenCalled();
    expect(document.body.textContent).not.toContain('Failed to fetch');
    expect((within(dialog()).getByLabelText('Submission Notes for Super Admin (Optional)') as HTMLTextAreaElement).value).toBe('Two maps');
    expect(props.onSaveApp).not.toHaveBeenCalled();
  });

  it('Cancel closes the submit dialog while the request runs; its late failure shows nowhere', async () => {
    const reply = deferred<never>();
    api.submitAppForPublic.mockReturnValueOnce(reply.promise);
    await renderStudio({ apps: [owned('a')] });
    fireEvent.click(screen.getByRole('button', { name: 'Submit for Public Listing' }));
    const dialog = () => screen.getByRole('dialog', { name: 'Submit "A" for Public Listing' });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Submit for Review' }));
    await settle();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog', { name: 'Submit "A" for Public Listing' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Submit for Public Listing' }));
    reply.reject(new Error('Too late'));
    await settle();
    expect(screen.queryByText(/Too late/)).toBeNull();
    expect(screen.getByRole('button', { name: 'Submit for Review' })).toHaveProperty('disabled', false);
  });

  it.each([
    ['Cancel Submission', 'cancelAppSubmission', user('user'), 'Failed to cancel submission: the web service cannot be reached.'],
    ['Approve Listing', 'reviewAppSubmission', user('admin'), 'Failed to review submission: the web service cannot be reached.'],
  ] as const)('a failed "%s" is said in the listing panel and changes nothing', async (button, call, currentUser, text) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    api[call].mockRejectedValueOnce(networkFailure(new TypeError('Failed to fetch')));
    await renderStudio({ currentUser, apps: [owned('a', { submissionStatus: 'pending' })] });
    fireEvent.click(screen.getByRole('button', { name: button }));
    await settle();
    expect(within(screen.getByTestId('listing-panel')).getByRole('alert').textContent).toBe(text);
    expect(alert).not.toHaveBeenCalled();
    expect(screen.getByTestId('listing-badge').textContent).toBe('Pending Public Review');
  });

  it('an administrator denies from the editor with the answer as notes, and a cancelled question sends nothing', async () => {
    api.reviewAppSubmission.mockResolvedValue({ success: true });
    const prompt = vi.spyOn(window, 'prompt').mockReturnValueOnce(null).mockReturnValueOnce('');
    await renderStudio({ currentUser: user('admin'), apps: [owned('a', { submissionStatus: 'pending' })] });
    fireEvent.click(screen.getByRole('button', { name: 'Deny Submission' }));
    await settle();
    expect(api.reviewAppSubmission).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Deny Submission' }));
    await settle();
    expect(prompt).toHaveBeenCalledWith('Reason or feedback for denying this submission:');
    expect(api.reviewAppSubmission).toHaveBeenCalledWith('a', 'deny', '');
    expect(screen.getByTestId('listing-badge').textContent).toBe('Submission Not Approved');
  });
});
