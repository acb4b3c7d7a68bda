// The studio in the built page against the stand-in web API: what an owner's studio asks for,
// and a build uploaded in parts with its progress, published on the title and saved.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, open, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';
import type { ApiRequest } from '../webapi/http.ts';

const fixture = usePageFixture();

const PLAYER = { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };
const PART_SIZE = 26_214_400;
const TITLE = {
  id: 'pat-racer',
  name: 'Pat Racer',
  tagline: 'Drift through the dunes.',
  description: 'An owner-made racer.',
  iconUrl: '',
  bannerUrl: '',
  defaultAccess: 'invite_only',
  submissionStatus: 'none',
  ownerId: PLAYER.id,
  tags: ['Racing'],
  packagedConfig: { enabled: true, executableRelativePath: 'Linux/pat-racer', channels: {} },
};

// The owner, signed in, with the studio open on their title as it was before any upload.
async function openStudio(): Promise<PageSession> {
  const { state } = fixture.api;
  state.apps = [...state.apps.filter((app) => app.id !== TITLE.id), structuredClone(TITLE)];
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(PLAYER.email),
    tovren_launcher_user: JSON.stringify(PLAYER),
  });
  const { page } = session;
  // With a route in place every request passes through the test, bodies and all: tens of
  // megabytes of parts would crawl over the browser's debugging connection.
  await page.unrouteAll();
  await page.locator(`button[data-app-id="${TITLE.id}"]`).waitFor();
  await page.getByTitle('Open Title Studio').click();
  await studio(page).waitFor();
  return session;
}

const studio = (page: Page) => page.getByRole('dialog', { name: 'Title Studio Console' });
const uploadDialog = (page: Page) => page.getByRole('dialog', { name: 'Upload Packaged Build Archive' });
const requests = (path: string, method = 'POST') => fixture.api.log.filter((entry) => entry.method === method && entry.pathname === path);

// A file of zeros that takes no room on disk.
async function sparseZip(size: number): Promise<{ path: string; cleanup: () => Promise<void> }> {
  const dir = await mkdtemp(join(tmpdir(), 'studio-e2e-'));
  const path = join(dir, 'pat-racer-build.zip');
  const handle = await open(path, 'w');
  await handle.truncate(size);
  await handle.close();
  return { path, cleanup: () => rm(dir, { recursive: true, force: true }) };
}

// The part route of the stand-in, answered here so that the second part waits until the test
// has seen the first one's progress.
function holdSecondPart(): { release: () => void; arrived: Promise<void> } {
  let release = () => undefined as void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  let arrive = () => undefined as void;
  const arrived = new Promise<void>((resolve) => (arrive = resolve));
  fixture.api.script('POST', '/api/admin/builds/multipart/part', async (request: ApiRequest) => {
    const partNumber = Number(request.query.get('partNumber'));
    if (partNumber === 2) {
      arrive();
      await gate;
    }
    fixture.api.state.uploads.get(request.query.get('uploadId') ?? '')?.parts.set(partNumber, request.raw);
    return { body: { etag: `etag-${partNumber}` } };
  });
  return { release, arrived };
}

test('an owner\'s studio never asks for the service-wide lists', async () => {
  fixture.api.clearLog();
  const session = await openStudio();
  const { page } = session;
  try {
    assert.deepEqual(await studio(page).getByRole('tab').allTextContents(), ['My Games', 'Greenlight Pitches']);
    await waitUntil('the storage summary', () => requests('/api/admin/builds/storage', 'GET').length === 1);
    await studio(page).getByRole('tab', { name: 'Greenlight Pitches' }).click();
    await studio(page).getByTestId('pitch-manager').waitFor();
    await studio(page).getByRole('tab', { name: 'My Games' }).click();
    await studio(page).getByLabel('Game Name').waitFor();
    const asked = fixture.api.log.map((entry) => entry.pathname);
    for (const path of ['/api/admin/users', '/api/admin/feedback', '/api/admin/submissions']) assert.ok(!asked.includes(path), `${path} in ${asked.join(', ')}`);
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});

test('a build one byte over a part goes in two parts with progress, then is published and saved', async () => {
  fixture.api.clearLog();
  const size = PART_SIZE + 1;
  const archive = await sparseZip(size);
  const hold = holdSecondPart();
  const session = await openStudio();
  const { page } = session;
  try {
    await studio(page).getByRole('button', { name: 'Upload First Release Build (.zip)' }).click();
    const dialog = uploadDialog(page);
    await dialog.getByLabel('Build Archive File (.zip)').setInputFiles(archive.path);
    await dialog.getByText('25.00 MB • Ready to upload').waitFor();
    await dialog.getByLabel('Semantic Version').fill('0.3.0');
    await dialog.getByLabel('Release Notes & Changelog').fill('Dune track.');
    await dialog.getByRole('button', { name: 'Upload & Publish Build' }).click();

    await dialog.getByText('Uploading Part 1 of 2...').waitFor();
    // The running upload keeps a way out.
    assert.equal(await dialog.getByRole('button', { name: 'Cancel' }).isDisabled(), false);
    hold.release();
    await dialog.waitFor({ state: 'detached' });

    const [start] = requests('/api/admin/builds/multipart/start');
    assert.deepEqual(start.body, { appId: TITLE.id, channel: 'release', fileName: 'pat-racer-build.zip', totalBytes: size });
    const parts = requests('/api/admin/builds/multipart/part');
    const uploadId = new URL(parts[0].url, fixture.api.origin).searchParams.get('uploadId') ?? '';
    const key = `builds/${TITLE.id}/release/pat-racer-build.zip`;
    assert.deepEqual(
      parts.map((entry) => [entry.url, entry.bytes, entry.headers['content-type']]),
      [1, 2].map((n) => [`/api/admin/builds/multipart/part?uploadId=${encodeURIComponent(uploadId)}&key=${encodeURIComponent(key)}&partNumber=${n}`, n === 1 ? PART_SIZE : 1, 'application/octet-stream']),
    );
    const [complete] = requests('/api/admin/builds/multipart/complete');
    assert.deepEqual(complete.body, {
      uploadId,
      key,
      parts: [
        { partNumber: 1, etag: 'etag-1' },
        { partNumber: 2, etag: 'etag-2' },
      ],
      appId: TITLE.id,
      channel: 'release',
      version: '0.3.0',
      buildNumber: 1,
      executableRelativePath: 'Linux/pat-racer',
      releaseNotes: 'Dune track.',
      purgeOld: true,
    });
    assert.equal(requests('/api/admin/builds/multipart/abort').length, 0);

    // The title is saved with the build, and the storage card is read again.
    await waitUntil('the background save', () => requests('/api/admin/apps').length === 1);
    const saved = requests('/api/admin/apps')[0].body as { id: string; packagedConfig: { enabled: boolean; channels: Record<string, { downloadUrl: string; sizeBytes: number; version: string; buildNumber: number }> } };
    assert.equal(saved.id, TITLE.id);
    const release = saved.packagedConfig.channels.release;
    assert.deepEqual([release.version, release.buildNumber, release.sizeBytes], ['0.3.0', 1, size]);
    await waitUntil('the storage reload', () => requests('/api/admin/builds/storage', 'GET').length === 2);
    await studio(page).getByTestId('storage-used').getByText('25.00 MB / 10.00 GB').waitFor();
    await studio(page).getByText('v0.3.0 (#1)').waitFor();
    // What a player downloads is the assembled archive.
    const download = await fetch(release.downloadUrl);
    assert.equal((await download.arrayBuffer()).byteLength, size);
    assert.deepEqual(session.errors, []);
  } finally {
    fixture.api.clearScripts();
    await session.close();
    await archive.cleanup();
  }
});

test('Cancel during a part that hangs stops the upload, aborts it on the web API and closes the dialog', async () => {
  fixture.api.clearLog();
  const archive = await sparseZip(PART_SIZE + 10);
  const hold = holdSecondPart();
  const session = await openStudio();
  const { page } = session;
  try {
    await studio(page).getByRole('button', { name: 'Upload First Release Build (.zip)' }).click();
    const dialog = uploadDialog(page);
    await dialog.getByLabel('Build Archive File (.zip)').setInputFiles(archive.path);
    await dialog.getByRole('button', { name: 'Upload & Publish Build' }).click();
    await dialog.getByText('Uploading Part 1 of 2...').waitFor();
    // The second part has reached the web API, which does not answer it.
    await hold.arrived;
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'detached' });
    await waitUntil('the abort', () => requests('/api/admin/builds/multipart/abort').length === 1);
    assert.equal(requests('/api/admin/builds/multipart/complete').length, 0);
    assert.equal(requests('/api/admin/apps').length, 0);
  } finally {
    hold.release();
    fixture.api.clearScripts();
    await session.close();
    await archive.cleanup();
  }
});

test('a refused part aborts the upload, sends no later part and keeps the dialog', async () => {
  fixture.api.clearLog();
  const archive = await sparseZip(2 * PART_SIZE + 10);
  fixture.api.script('POST', '/api/admin/builds/multipart/part', (request: ApiRequest) =>
    request.query.get('partNumber') === '2' ? { status: 507, body: { error: 'Storage quota exceeded' } } : { body: { etag: 'etag-1' } },
  );
  const session = await openStudio();
  const { page } = session;
  try {
    await studio(page).getByRole('button', { name: 'Upload First Release Build (.zip)' }).click();
    const dialog = uploadDialog(page);
    await dialog.getByLabel('Build Archive File (.zip)').setInputFiles(archive.path);
    await dialog.getByRole('button', { name: 'Upload & Publish Build' }).click();
    await dialog.getByRole('alert').getByText('Storage quota exceeded').waitFor();
    await waitUntil('the abort', () => requests('/api/admin/builds/multipart/abort').length === 1);
    const steps = fixture.api.log.filter((entry) => entry.pathname.startsWith('/api/admin/builds/multipart/')).map((entry) => entry.pathname.split('/').pop() + (entry.url.match(/partNumber=(\d+)/)?.[1] ?? ''));
    assert.deepEqual(steps, ['start', 'part1', 'part2', 'abort']);
    assert.equal(await dialog.getByRole('button', { name: 'Cancel' }).isDisabled(), false);
    assert.equal(requests('/api/admin/apps').length, 0);
  } finally {
    fixture.api.clearScripts();
    await session.close();
    await archive.cleanup();
  }
});
