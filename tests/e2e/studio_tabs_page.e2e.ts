// The studio's administrator tabs in the built page against the stand-in web API: team access,
// feedback bounties, a launcher release, the submission queue and a pitch's versions.
import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Dialog, Page } from 'playwright-core';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';

const fixture = usePageFixture();

const ADMIN = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };
const OWNED = {
  id: 'pat-racer',
  name: 'Pat Racer',
  tagline: 'Drift through the dunes.',
  description: 'An owner-made racer.',
  iconUrl: '',
  bannerUrl: 'https://cdn.tovren.test/pat-racer-banner.jpg',
  defaultAccess: 'invite_only',
  submissionStatus: 'pending',
  submissionNotes: 'Two tracks and a tutorial.',
  submittedAt: '2026-12-01T10:00:00.000Z',
  ownerId: 'user_player',
  tags: ['Racing'],
};

let session: PageSession | null = null;
afterEach(async () => {
  await session?.close();
  session = null;
  fixture.api.clearScripts();
});

// Signed in as the administrator with the studio open on the given tab.
async function openTab(tab: string): Promise<Page> {
  const { state } = fixture.api;
  state.apps = [...state.apps.filter((app) => app.id !== OWNED.id), structuredClone(OWNED)];
  session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(ADMIN.email),
    tovren_launcher_user: JSON.stringify(ADMIN),
  });
  const { page } = session;
  await page.locator(`button[data-app-id="${OWNED.id}"]`).waitFor();
  await page.getByTitle('Open Admin Studio', { exact: true }).click();
  await studio(page).getByRole('tab', { name: new RegExp(`^${tab}`) }).click();
  return page;
}

const studio = (page: Page) => page.getByRole('dialog', { name: 'Admin Studio Console' });
const requests = (path: string, method = 'POST') => fixture.api.log.filter((entry) => entry.method === method && entry.pathname === path);

// Answers the page's next alert, confirmation or prompt, and remembers what it asked.
function answerDialogs(page: Page, answer: (dialog: Dialog) => Promise<void>): string[] {
  const asked: string[] = [];
  page.on('dialog', (dialog) => {
    asked.push(`${dialog.type()}: ${dialog.message()}`);
    void answer(dialog);
  });
  return asked;
}

test('team: access is saved before the profile, one assignment per title, and the own account cannot be deleted', async () => {
  fixture.api.clearLog();
  const page = await openTab('Team & Permissions');
  const view = page.getByTestId('team-tab');
  await view.getByTestId('team-account-user_player').click();
  const row = view.getByTestId(`access-row-${OWNED.id}`);
  await row.getByRole('button', { name: 'Developer' }).click();
  await view.getByLabel('Display Name').fill('Pat the Tester');
  await view.getByRole('button', { name: 'Save Permissions & Role' }).click();
  await view.getByTestId('team-save-message').getByText('Permissions and profile saved to Cloudflare!').waitFor();
  const puts = fixture.api.log.filter((entry) => entry.method === 'PUT' && entry.pathname.startsWith('/api/admin/users/user_player'));
  assert.deepEqual(puts.map((entry) => entry.pathname), ['/api/admin/users/user_player/access', '/api/admin/users/user_player']);
  const titles = fixture.api.state.apps.map((app) => app.id);
  assert.deepEqual(
    (puts[0].body as { assignments: { appId: string }[] }).assignments.map((entry) => entry.appId).sort(),
    [...titles].sort(),
  );
  const player = fixture.api.state.users.find((user) => user.id === 'user_player');
  assert.equal(player?.projectAccess[OWNED.id], 'developer');
  assert.equal(player?.displayName, 'Pat the Tester');

  // A preset of -100 and an empty memo.
  await view.getByRole('button', { name: '-100', exact: true }).click();
  await view.getByLabel('Reason / Audit Memo').fill('');
  await view.getByRole('button', { name: 'Apply' }).click();
  await view.getByTestId('bucks-message').getByText('Success! New balance: -80 XQ (-100)').waitFor();
  assert.deepEqual(requests('/api/admin/users/user_player/tovren-bucks').at(-1)?.body, { amount: -100, reason: 'Admin adjustment', type: 'add' });

  const asked = answerDialogs(page, (dialog) => dialog.accept());
  await view.getByTestId('team-account-user_admin').click();
  await view.getByRole('button', { name: 'Delete User' }).click();
  await view.getByTestId('team-save-message').getByText('You cannot delete your own active account.').waitFor();
  // Said in the account editor: no alert, and no confirmation is asked first.
  assert.deepEqual(asked, []);
  assert.equal(requests('/api/admin/users/user_admin', 'DELETE').length, 0);

  // The reset dialog shows a generated password and forgets it once closed.
  await view.getByRole('button', { name: 'Reset Password' }).click();
  const reset = page.getByRole('dialog', { name: 'Reset User Password' });
  const generated = await reset.getByLabel('New password').inputValue();
  assert.match(generated, /^[A-Z][a-z]+-[A-Z][a-z]+-\d{4}!$/);
  await reset.getByRole('button', { name: 'Cancel' }).click();
  await view.getByRole('button', { name: 'Reset Password' }).click();
  assert.notEqual(await page.getByRole('dialog', { name: 'Reset User Password' }).getByLabel('New password').inputValue(), '');
  await page.getByRole('dialog', { name: 'Reset User Password' }).getByRole('button', { name: 'Save New Password' }).click();
  await view.getByTestId('team-save-message').getByText('Password for Studio Admin updated successfully!').waitFor();
});

test('feedback: filters combine, and a bounty on an open item credits the author and moves it to in progress', async () => {
  const { state } = fixture.api;
  state.feedback = [
    { id: 'fb_open', appId: OWNED.id, category: 'bug', title: 'Crash on the dune track', content: 'Line one\nLine two', status: 'open', adminNotes: '', userId: 'user_player', userName: 'Pat Player', userEmail: 'player@tovren.test', createdAt: '2026-12-02T09:00:00.000Z' },
    { id: 'fb_idea', appId: null, category: 'feature', title: 'Photo mode', content: 'Please.', status: 'reviewed', adminNotes: 'later', createdAt: '2026-12-03T09:00:00.000Z' },
  ];
  fixture.api.clearLog();
  const page = await openTab('Feedback & Ideas');
  const view = page.getByTestId('feedback-tab');
  const list = view.getByTestId('feedback-list');
  await list.getByText('Crash on the dune track').waitFor();
  await view.getByLabel('Category filter').selectOption('bug');
  await view.getByRole('button', { name: 'Reviewed', exact: true }).click();
  assert.equal(await list.getByRole('button').count(), 0);
  await view.getByRole('button', { name: 'All', exact: true }).click();
  await view.getByLabel('Category filter').selectOption('all');
  await list.getByText('Photo mode').click();
  const detail = view.getByTestId('feedback-detail');
  await detail.getByText('General Feedback').waitFor();
  assert.equal(await detail.getByTestId('bounty-box').count(), 0);

  await list.getByText('Crash on the dune track').click();
  await detail.getByRole('button', { name: '+100 XQ' }).click();
  await detail.getByRole('button', { name: 'Send Bounty' }).click();
  await detail.getByTestId('feedback-message').getByText('Granted 100 Tovren Bucks to Pat Player!').waitFor();
  assert.deepEqual(requests('/api/admin/users/user_player/tovren-bucks').at(-1)?.body, { amount: 100, reason: 'Playtest Reward: Feedback on "Crash on the dune track"', type: 'add' });
  await waitUntil('the status advance', () => state.feedback[0].status === 'in_progress');
  assert.equal(await detail.getByRole('combobox').inputValue(), 'in_progress');
});

test('launcher: a file of any name is published as tovren-launcher.exe with the form parts in order', async () => {
  const dir = await mkdtemp(join(tmpdir(), 'launcher-e2e-'));
  const path = join(dir, 'my-local-build.bin');
  await writeFile(path, Buffer.from([0x7f, 0x45, 0x4c, 0x46, 1, 2, 3]));
  const sent: { names: string[]; values: string[]; fileName: string; size: number }[] = [];
  fixture.api.script('POST', '/api/admin/launcher/publish', (request) => {
    const entries = [...(request.form?.entries() ?? [])];
    const file = entries.find(([name]) => name === 'file')?.[1] as File;
    sent.push({ names: entries.map(([name]) => name), values: entries.slice(0, 3).map(([, value]) => String(value)), fileName: file.name, size: file.size });
    const release = { id: 'release_e2e', version: '0.2.0', buildNumber: 7, downloadUrl: 'https://downloads.tovren.test/0.2.0/tovren-launcher.exe', sizeBytes: file.size, releaseNotes: 'Faster start\n<b>bold</b>', publishedAt: '2026-12-04T09:00:00.000Z' };
    fixture.api.state.releases.unshift(release);
    return { status: 201, body: { success: true, release } };
  });
  try {
    const page = await openTab('Launcher Releases');
    const view = page.getByTestId('launcher-tab');
    await view.getByText('No launcher releases published yet').waitFor();
    const publish = view.getByRole('button', { name: 'Publish Launcher Release' });
    assert.equal(await publish.isDisabled(), true);
    await view.getByLabel('Version String').fill('0.2.0');
    await view.getByLabel('Build Number').fill('7');
    await view.getByLabel('Release Notes / Changelog').fill('Faster start\n<b>bold</b>');
    await view.getByTestId('launcher-file').setInputFiles(path);
    await view.getByText('my-local-build.bin').waitFor();
    await publish.click();
    await view.getByTestId('launcher-message').getByText('Published release v0.2.0 (Build #7) successfully!').waitFor();
    // A form sends its line breaks as CR LF.
    assert.deepEqual(sent, [{ names: ['version', 'buildNumber', 'releaseNotes', 'file'], values: ['0.2.0', '7', 'Faster start\r\n<b>bold</b>'], fileName: 'tovren-launcher.exe', size: 7 }]);
    const row = view.getByTestId('release-row');
    await row.getByText('Latest').waitFor();
    // Release notes are text: the markup shows as typed.
    await row.getByText('<b>bold</b>', { exact: false }).waitFor();
    assert.equal(await row.locator('b').count(), 0);
    assert.equal(await row.getByRole('link', { name: 'Download Binary' }).getAttribute('href'), 'https://downloads.tovren.test/0.2.0/tovren-launcher.exe');
    assert.equal(await view.getByText('1 Release', { exact: true }).count(), 1);
    // The file is cleared; the fields stay.
    assert.equal(await publish.isDisabled(), true);
    assert.equal(await view.getByLabel('Version String').inputValue(), '0.2.0');
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

test('submissions: a cancelled deny prompt sends nothing; a denial with a reason makes the title private', async () => {
  fixture.api.clearLog();
  const page = await openTab('Public Submissions');
  const view = page.getByTestId('submissions-tab');
  const entry = view.getByTestId(`submission-${OWNED.id}`);
  const owner = fixture.api.state.users.find((user) => user.id === OWNED.ownerId);
  await entry.getByText(`Submitter: ${owner?.displayName} (player@tovren.test)`).waitFor();
  await view.getByRole('button', { name: 'PENDING (1)' }).waitFor();
  await entry.getByText('Two tracks and a tutorial.').waitFor();

  let reason: string | null = null;
  const asked = answerDialogs(page, (dialog) => (reason === null ? dialog.dismiss() : dialog.accept(reason)));
  await entry.getByRole('button', { name: 'Deny' }).click();
  await waitUntil('the prompt', () => asked.length === 1);
  assert.deepEqual(asked, ['prompt: Provide feedback / reason for denying "Pat Racer":']);
  assert.equal(requests(`/api/apps/${OWNED.id}/review-submission`).length, 0);

  reason = 'Needs a trailer';
  await entry.getByRole('button', { name: 'Deny' }).click();
  await view.getByRole('button', { name: 'REJECTED (1)' }).waitFor();
  assert.deepEqual(requests(`/api/apps/${OWNED.id}/review-submission`).map((request) => request.body), [{ action: 'deny', notes: 'Needs a trailer' }]);
  const stored = fixture.api.state.apps.find((app) => app.id === OWNED.id);
  assert.deepEqual([stored?.submissionStatus, stored?.defaultAccess, stored?.submissionNotes], ['rejected', 'invite_only', 'Needs a trailer']);
  assert.equal(await entry.getByRole('button', { name: 'Approve' }).count(), 0);

  await entry.getByRole('button', { name: 'Inspect in Catalog' }).click();
  await studio(page).getByLabel('Game Name').waitFor();
  assert.equal(await studio(page).getByLabel('Game Name').inputValue(), 'Pat Racer');
});

test('greenlight: versions 1, 2 and 4 give v5; a new active version shows its share and only https trailers are links', async () => {
  const { state } = fixture.api;
  state.pitches = [1, 2, 4].map((versionNumber) => ({
    id: `pitch_v${versionNumber}`,
    appId: 'standin-quest',
    title: `Quest pitch ${versionNumber}`,
    summary: `Summary ${versionNumber}`,
    pitchText: '### Vision',
    status: versionNumber === 2 ? 'active' : 'archived',
    versionNumber,
    voteCount: versionNumber === 2 ? 2 : 1,
    trailerUrl: versionNumber === 2 ? 'javascript:alert(1)' : '',
    createdAt: '2026-12-01T10:00:00.000Z',
  }));
  state.votes = [
    { pitchId: 'pitch_v1', userId: 'user_player', choice: 'might_play', feedbackText: '' },
    { pitchId: 'pitch_v2', userId: 'user_player', choice: 'would_play', feedbackText: 'Love the <i>rope</i>' },
    { pitchId: 'pitch_v2', userId: 'user_admin', choice: 'would_not_play', feedbackText: '' },
    { pitchId: 'pitch_v4', userId: 'user_admin', choice: 'would_play', feedbackText: '' },
  ];
  fixture.api.clearLog();
  const page = await openTab('Greenlight Pitches');
  const view = page.getByTestId('pitch-manager');
  await view.getByRole('combobox').selectOption('standin-quest');
  await view.getByText('Live on Greenlight (v2)').waitFor();
  await view.getByText('3 pitch iterations recorded • 4 total votes across all versions').waitFor();
  await view.getByTestId('pitch-version-2').getByText('50% share').waitFor();
  await view.getByTestId('pitch-version-1').getByText('25% share').waitFor();
  // The unsafe trailer address is shown as text, never as a link.
  const active = view.getByTestId('active-pitch');
  assert.equal(await active.getByRole('link').count(), 0);
  await active.getByText('Trailer URL').waitFor();

  await view.getByTestId('pitch-version-2').getByRole('button', { name: 'Feedback (2)' }).click();
  await view.getByText('"Love the <i>rope</i>"').waitFor();
  await view.getByText('Voted without comment.').waitFor();

  await view.getByRole('button', { name: 'Create Pitch Iteration (v5)' }).click();
  const dialog = page.getByRole('dialog', { name: 'Create Pitch Iteration v5' });
  assert.equal(await dialog.getByLabel('Pitch Title').inputValue(), 'Stand-in Quest - v5 Iteration');
  await dialog.getByLabel(/^Trailer/).fill('https://www.youtube.com/watch?v=abc123XYZ');
  await dialog.getByLabel(/^Screenshot/).fill('\n  \n');
  await dialog.getByRole('button', { name: 'Publish Pitch v5' }).click();
  await view.getByText('Successfully created pitch version v5!').waitFor();
  await dialog.waitFor({ state: 'detached' });
  const created = requests('/api/admin/apps/standin-quest/pitches').at(-1)?.body as Record<string, unknown>;
  assert.deepEqual(created, { title: 'Stand-in Quest - v5 Iteration', summary: 'Summary 2', pitchText: '### Vision', trailerUrl: 'https://www.youtube.com/watch?v=abc123XYZ', status: 'active' });
  await view.getByText('Live on Greenlight (v5)').waitFor();
  assert.equal(await view.getByTestId('active-pitch').getByRole('link', { name: 'Trailer URL' }).getAttribute('href'), 'https://www.youtube.com/watch?v=abc123XYZ');
  assert.equal(state.pitches.find((pitch) => pitch.id === 'pitch_v2')?.status, 'archived');

  await view.getByRole('button', { name: 'Archive Pitch (Take Offline)' }).click();
  await view.getByText('Pitch status updated to archived').waitFor();
  await view.getByText('Greenlight Inactive').waitFor();
});
