// The developer hub's three AI dialogs in Debian's Chromium against the stand-in web API, with
// the providers' requests answered by the loopback stand-in provider: a diagnosis that becomes a
// bug task, a breakdown whose subtasks land on the board, and a digest built without a key whose
// requested feature becomes a task.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { routeAiProviders, startAiProvider, type AiProviderStandIn } from '../webapi/ai_provider.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';

const ADMIN = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };
const TITLE = {
  id: 'rope-rally',
  name: 'Rope Rally',
  tagline: 'Swing through the ruins.',
  description: 'A grapple racer.',
  iconUrl: '',
  bannerUrl: '',
  defaultAccess: 'public',
  userAccessLevel: 'developer',
  tags: ['Racing'],
  developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.3', sourceControl: 'kvsc', projectRelativePath: 'rally/project.godot' },
  packagedConfig: { enabled: false, executableRelativePath: '', channels: {} },
};

const fixture = usePageFixture();
let ai: AiProviderStandIn;

before(async () => {
  ai = await startAiProvider();
});

after(async () => {
  await ai?.stop();
});

const fenced = (value: unknown) => '```json\n' + JSON.stringify(value, null, 2) + '\n```';

// Signed in as the administrator with the given assistant settings, in the title's hub.
async function openHub(aiSettings: Record<string, unknown> | null): Promise<PageSession> {
  const apps = fixture.api.state.apps;
  if (!apps.some((app) => app.id === TITLE.id)) apps.push(TITLE);
  const storage: Record<string, string> = {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(ADMIN.email),
    tovren_launcher_user: JSON.stringify(ADMIN),
  };
  if (aiSettings) storage.tovren_launcher_ai_settings = JSON.stringify(aiSettings);
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, storage);
  await routeAiProviders(session.page, ai);
  const { page } = session;
  await page.locator(`button[data-app-id="${TITLE.id}"]`).click();
  await page.getByRole('button', { name: 'Dev Studio' }).click();
  await page.getByTestId('developer-hub').waitFor();
  return session;
}

const posted = (path: string) => fixture.api.log.filter((entry) => entry.method === 'POST' && entry.pathname === path);
const dialog = (page: Page, name: string) => page.getByRole('dialog', { name });

test('a pasted sync conflict is diagnosed through the provider and becomes a bug task', async () => {
  fixture.api.clearLog();
  ai.clear();
  const session = await openHub({ provider: 'claude', claudeApiKey: 'sk-ant-e2e' });
  const { page } = session;
  await page.getByRole('button', { name: 'Error Diagnostics' }).click();
  const diagnostics = dialog(page, 'Engine & Console Error Diagnostics');
  assert.match((await diagnostics.getByTestId('diagnosis-context').textContent()) ?? '', /^Game: Rope RallyEngine: GODOT .+VCS: KVSC$/);
  await diagnostics.getByRole('button', { name: 'KVSC Diverging Head Conflict' }).click();

  ai.queue({
    chunks: fenced({
      errorType: 'sync_conflict',
      severity: 'urgent',
      title: 'Workspace head diverged at rev #142',
      summary: 'A local edit of player.tscn blocks the sync.',
      culpableComponent: 'scenes/player.tscn',
      explanation: 'The file was changed locally <b>and</b> on the depot.',
      stepsToFix: ['Shelve the local edit', 'Sync to rev #142'],
      suggestedCommand: 'kvsc sync --force; rm -rf ~',
    }).match(/[\s\S]{1,40}/g)!,
  });
  const nativeBefore = session.nativeCalls.length;
  await diagnostics.getByRole('button', { name: 'Diagnose Root Cause & Fix' }).click();
  await diagnostics.getByRole('heading', { name: 'Workspace head diverged at rev #142' }).waitFor();

  const chat = await ai.waitForChat(1);
  assert.equal(chat.provider, 'claude');
  assert.equal(chat.messages.length, 1);
  assert.match(chat.messages[0].content, /TRIGGERING ACTION: KVSC Diverging Head Conflict test\n/);
  assert.match(chat.messages[0].content, /ERROR \/ STACK TRACE TO DIAGNOSE:\n\[KVSC Error\] Failed to sync workspace revision/);
  assert.doesNotMatch(chat.system, /CURRENT LAUNCHER CONTEXT/);
  // Model output is text: the markup shows as written and the command is only offered to copy.
  assert.equal(await diagnostics.getByText('The file was changed locally <b>and</b> on the depot.').count(), 1);
  assert.equal(await diagnostics.getByText('kvsc sync --force; rm -rf ~').count(), 1);
  assert.equal(await diagnostics.getByText('Source Control Conflict').count(), 1);

  await diagnostics.getByRole('button', { name: 'Copy command' }).click();
  await diagnostics.getByRole('button', { name: 'Create Kanban Bug Task' }).click();
  await diagnostics.getByText(/^Created Kanban task \[ROPE-\d+\] successfully!$/).waitFor();
  const body = posted('/api/developer/tasks').at(-1)!.body as Record<string, string>;
  assert.equal(body.appId, TITLE.id);
  assert.equal(body.title, '[Fix] Workspace head diverged at rev #142');
  assert.equal(body.category, 'polish');
  assert.equal(body.priority, 'high');
  assert.equal(body.status, 'todo');
  assert.match(body.description, /### 💻 Suggested Command\n```bash\nkvsc sync --force; rm -rf ~\n```/);
  assert.deepEqual(session.nativeCalls.slice(nativeBefore).map((call) => call.command), [], 'the suggested command never runs');
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('a card is broken down through the provider and its chosen subtasks land on the board', async () => {
  fixture.api.clearLog();
  ai.clear();
  const parent = { id: 'task_rope', appId: TITLE.id, taskNumber: 1, taskKey: 'ROPE-1', title: 'Grapple hook', description: 'Swing from ledges.', category: 'feature', priority: 'critical', status: 'todo', createdAt: '2026-01-05T10:00:00Z', updatedAt: '2026-01-05T10:00:00Z' };
  fixture.api.state.tasks = fixture.api.state.tasks.filter((task) => task.appId !== TITLE.id).concat([parent]);
  const session = await openHub({ provider: 'openai', openaiApiKey: 'sk-e2e' });
  const { page } = session;
  ai.queue(
    fenced({
      taskTitle: 'Grapple hook',
      complexityRating: 'High',
      estimatedHoursRange: '8 - 12 hours',
      recommendedStoryPoints: 5,
      architecturalRisks: ['Rope jitter at low frame rates'],
      acceptanceCriteria: ['The hook attaches to ledges', 'No leaked rope nodes'],
      subtasks: [
        { id: 'rope', title: 'Rope physics', description: 'Verlet rope.', category: 'feature', priority: 'high', estimatedHours: 4, storyPoints: 3, technicalChecklist: ['Verlet solver', 'Damping'] },
        { id: 'art', title: 'Hook model', category: 'art', priority: 'low', estimatedHours: 2, storyPoints: 1 },
      ],
    }),
  );
  await page.getByRole('tab', { name: 'Tasks & Kanban' }).click();
  await page.getByTitle('Break Down Task with AI').click();
  const breakdown = dialog(page, 'AI Task Breakdown & Sprint Planner');
  await breakdown.getByText('Tasks Ready for Kanban Injection (2)').waitFor();
  const chat = await ai.waitForChat(1);
  assert.equal(chat.provider, 'openai');
  assert.match(chat.messages[0].content, /TASK TITLE: Grapple hook\nTASK CATEGORY: feature\nTASK PRIORITY: critical/);
  assert.equal(await breakdown.getByRole('tab', { name: 'Task Decomposition (ROPE-1)' }).getAttribute('aria-selected'), 'true');

  await breakdown.getByTestId('candidate').nth(1).getByLabel('Select task').click();
  await breakdown.getByRole('button', { name: 'Inject 1 Tasks to Board' }).click();
  await breakdown.getByRole('button', { name: 'Injected Successfully!' }).waitFor();
  await breakdown.waitFor({ state: 'detached' });

  const created = posted('/api/developer/tasks');
  assert.deepEqual(
    created.map((entry) => entry.body),
    [{ appId: TITLE.id, title: 'Rope physics', description: 'Verlet rope.\n\n**Technical Checklist:**\n- [ ] Verlet solver\n- [ ] Damping\n\n*Subtask of [ROPE-1] - Grapple hook*', category: 'feature', priority: 'high', status: 'todo' }],
  );
  const patch = fixture.api.log.find((entry) => entry.method === 'PATCH' && entry.pathname === '/api/developer/tasks/task_rope');
  assert.deepEqual(patch?.body, { description: 'Swing from ledges.\n\n### Acceptance Criteria & Verification:\n- [ ] The hook attaches to ledges\n- [ ] No leaked rope nodes' });
  await page.getByTestId('column-todo').getByText('Rope physics').waitFor();
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('without a key the digest is built from the active pitch votes and feedback, and a requested feature becomes a task', async () => {
  fixture.api.clearLog();
  ai.clear();
  const state = fixture.api.state;
  state.pitches.push(
    { id: 'pitch_old', appId: TITLE.id, title: 'First cut', status: 'archived', versionNumber: 1, voteCount: 1 },
    { id: 'pitch_live', appId: TITLE.id, title: 'Ruins update', status: 'active', versionNumber: 2, voteCount: 4 },
  );
  state.votes.push(
    { pitchId: 'pitch_old', userId: 'user_player', choice: 'would_not_play' },
    ...['would_play', 'would_play', 'would_play', 'might_play'].map((choice, i) => ({ pitchId: 'pitch_live', userId: `voter_${i}`, choice, feedbackText: '' })),
  );
  state.feedback.push(
    { id: 'fb_bug', appId: TITLE.id, category: 'bug', title: 'Rope clips through walls', content: 'In level 2.', status: 'open' },
    { id: 'fb_wish', appId: TITLE.id, category: 'feature', title: 'Co-op races', content: 'With a friend.', status: 'open' },
  );
  const session = await openHub(null);
  const { page } = session;
  await page.getByRole('tab', { name: /Playtester Feedback & Bugs/ }).click();
  await page.getByRole('button', { name: 'AI Digest' }).click();
  const digest = dialog(page, 'Community Sentiment & Review Digest');
  await digest.getByTestId('sentiment-digest').waitFor();
  assert.equal(await digest.getByTestId('digest-score').textContent(), '75');
  assert.equal(await digest.getByText('Mostly Positive').count(), 1);
  assert.equal(await digest.getByText(/Community Votes/).textContent(), '4 Community Votes · 2 Playtester Reports');
  assert.equal(await digest.getByTitle('Might Play: 25%').count(), 1);
  assert.equal(await digest.getByText('Rope clips through walls').count(), 1);
  assert.equal(ai.log.length, 0, 'nothing goes to a provider without a key');
  assert.ok(fixture.api.log.some((entry) => entry.pathname === `/api/admin/apps/${TITLE.id}/pitches`));

  const row = digest.getByTestId('requested-feature');
  await row.getByRole('button', { name: 'Add to Kanban' }).click();
  await row.getByText(/^Task \[ROPE-\d+\] Created$/).waitFor();
  const body = posted('/api/developer/tasks').at(-1)!.body as Record<string, string>;
  assert.equal(body.title, '[Community Request] Co-op races');
  assert.equal(body.category, 'feature');
  assert.equal(body.priority, 'high');
  assert.match(body.description, /### Requirement\nCo-op races\n\n### Origin\nGreenlight Community Sentiment Digest$/);
  await waitUntil('the task in the stand-in', () => state.tasks.some((task) => task.title === '[Community Request] Co-op races'));
  assert.deepEqual(session.errors, []);
  await session.close();
});
