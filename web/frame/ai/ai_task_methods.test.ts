import { describe, expect, it } from 'vitest';
import type { FeedbackItem } from '../api/types';
import { fallbackRating, tallyVotes, type SentimentVote } from './ai_sentiment';
import { harness } from './testing/ai_fakes';
import { fenced, taskHarness } from './testing/ai_task_fakes';

describe('diagnoseError', () => {
  const logs = Array.from({ length: 12 }, (_, i) => `log ${i + 1}`);

  it('writes the context lines it has and the last ten log lines', async () => {
    const h = taskHarness('{}');
    await h.service.diagnoseError({
      errorText: "ERROR: call 'take_damage' on a null instance",
      sourceContext: { appName: 'Vantrel', engineType: 'godot', engineVersion: '4.3', commandOrAction: 'KVSC Sync', recentLogs: logs },
    });
    const lines = h.prompt().split('\n');
    expect(lines).toContain('GAME / PROJECT: Vantrel');
    expect(lines).toContain('ENGINE: godot 4.3');
    expect(lines).toContain('TRIGGERING ACTION: KVSC Sync');
    expect(lines.some((line) => line.startsWith('SOURCE CONTROL:') || line.startsWith('WORKSPACE PATH:'))).toBe(false);
    const logStart = lines.indexOf('RECENT SURROUNDING CONSOLE LOGS:');
    expect(lines.slice(logStart + 1, logStart + 11)).toEqual(logs.slice(2));
    expect(lines[lines.indexOf('ERROR / STACK TRACE TO DIAGNOSE:') + 1]).toBe("ERROR: call 'take_damage' on a null instance");
    expect(h.prompt()).toContain('Return ONLY a valid JSON object matching this exact TypeScript structure with no extra text or markdown code fences:');
  });

  it.each([
    ['an empty object takes every default', {}, { errorType: 'unknown', severity: 'high', title: 'Engine or Sync Issue Detected', summary: 'An error was detected during execution.', explanation: '', stepsToFix: ['Review the console log.'] }],
    [
      'a single step becomes a list and null extras are left out',
      { errorType: 'sync_conflict', severity: 'medium', title: 'Clobber', stepsToFix: 'Revert the file', culpableComponent: null, suggestedCommand: '', suggestedPatchOrCode: null },
      { errorType: 'sync_conflict', severity: 'medium', title: 'Clobber', summary: 'An error was detected during execution.', explanation: '', stepsToFix: ['Revert the file'] },
    ],
    [
      'a full answer is kept',
      { errorType: 'crash', severity: 'critical', title: 'T', summary: 'S', explanation: 'E', culpableComponent: 'hitbox.gd', stepsToFix: ['a', 2], suggestedCommand: 'p4 revert -k //x', suggestedPatchOrCode: 'if x:' },
      { errorType: 'crash', severity: 'critical', title: 'T', summary: 'S', explanation: 'E', culpableComponent: 'hitbox.gd', stepsToFix: ['a', '2'], suggestedCommand: 'p4 revert -k //x', suggestedPatchOrCode: 'if x:' },
    ],
  ])('%s', async (_name, reply, expected) => {
    expect(await taskHarness(fenced(reply)).service.diagnoseError({ errorText: 'x' })).toEqual(expected);
  });

  it('explains with the reply itself when it is not JSON, and warns of nothing', async () => {
    const h = taskHarness(['The hitbox ', 'node was freed.']);
    expect(await h.service.diagnoseError({ errorText: 'x' })).toEqual({
      errorType: 'unknown',
      severity: 'high',
      title: 'Error Diagnostic Analysis',
      summary: 'Diagnostics generated from error log analysis.',
      explanation: 'The hitbox node was freed.',
      stepsToFix: ['Review the technical diagnosis above and apply suggested corrections.'],
    });
    expect(h.warnings()).toEqual([]);
  });

  it('passes a failed request to the caller, the missing key included', async () => {
    await expect(taskHarness(new Error('Claude API returned error 529: Overloaded')).service.diagnoseError({ errorText: 'x' })).rejects.toThrow('Overloaded');
    await expect(harness().service.diagnoseError({ errorText: 'x' })).rejects.toThrow('No API key configured for GEMINI');
  });
});

const vote = (choice: string, feedbackText = '', userDisplayName?: string): SentimentVote => ({ choice, feedbackText, userDisplayName });
const item = (category: FeedbackItem['category'], title: string, content = 'details'): FeedbackItem => ({ id: title, appId: 'vantrel', category, title, content, status: 'open' });

describe('generateSentimentDigest', () => {
  it.each([
    ['no votes', [], [75, 20, 5]],
    ['3 of 4 would play', [vote('would_play'), vote('would_play'), vote('would_play'), vote('might_play')], [75, 25, 0]],
    ['2 of 3 would play', [vote('would_play'), vote('would_play'), vote('would_not_play')], [67, 0, 33]],
    ['a vote of no known choice counts in the total only', [vote('would_play'), vote('meh')], [50, 0, 0]],
  ])('percentages with %s', (_name, votes, [positive, neutral, negative]) => {
    expect(tallyVotes(votes)).toMatchObject({ positivePercentage: positive, neutralPercentage: neutral, negativePercentage: negative, votes: votes.length });
  });

  it.each([
    [100, 'overwhelmingly_positive'],
    [85, 'overwhelmingly_positive'],
    [84, 'mostly_positive'],
    [65, 'mostly_positive'],
    [64, 'mixed'],
    [40, 'mixed'],
    [39, 'needs_work'],
    [0, 'needs_work'],
  ])('the fallback rates %i%% positive as %s', (positive, rating) => {
    expect(fallbackRating(positive)).toBe(rating);
  });

  it('without a key sends nothing and builds the digest from the inputs', async () => {
    const h = taskHarness('{}', { configured: false });
    const feedbacks = [item('bug', 'Crash on load'), item('feature', 'Co-op mode'), item('bug', 'Fog'), item('bug', 'Third bug'), item('gameplay', 'Longer waves'), item('art_audio', 'Colours')];
    const digest = await h.service.generateSentimentDigest({ appName: 'Vantrel', feedbacks });
    expect(h.requests).toEqual([]);
    expect(digest).toEqual({
      overallScore: 75,
      sentimentRating: 'mostly_positive',
      executiveSummary: 'Analyzed 0 Greenlight community votes (75% positive) and 6 playtester reports for Vantrel.',
      positivePercentage: 75,
      neutralPercentage: 20,
      negativePercentage: 5,
      strengths: ['Core game mechanics and hook', 'Strong community interest in playtesting'],
      painPoints: ['Crash on load', 'Fog'],
      topRequestedFeatures: [
        { feature: 'Co-op mode', requestCountEstimate: 'Medium', suggestedCategory: 'feature' },
        { feature: 'Longer waves', requestCountEstimate: 'Medium', suggestedCategory: 'design' },
      ],
      recommendedActions: ['Triage open playtester bug reports into Kanban tasks', 'Schedule a community playtest bounty session for the next build'],
      analyzedVotesCount: 0,
      analyzedFeedbackCount: 6,
    });
    expect(h.warnings()).toEqual([]);
  });

  it('writes the tallies, the vote comments and at most fifteen reports', async () => {
    const h = taskHarness('{}');
    const votes = [vote('would_play', 'Loved the tether', 'Mara'), vote('might_play', '   '), vote('', 'No choice given'), vote('would_not_play', 'Too hard')];
    const feedbacks = Array.from({ length: 17 }, (_, i) => item('bug', `Report ${i + 1}`, 'x'.repeat(200)));
    await h.service.generateSentimentDigest({ appName: 'Vantrel', pitchTitle: 'v2: Tether Update', votes, feedbacks });
    const prompt = h.prompt();
    expect(prompt).toContain('for the game "Vantrel" (Pitch: "v2: Tether Update").');
    expect(prompt).toContain('VOTING STATISTICS:\n- Would Play: 1 (25%)\n- Might Play: 1 (25%)\n- Would Not Play: 1 (25%)\n- Total Player Reviews Analyzed: 4\n- Playtester Reports Analyzed: 17');
    expect(prompt).toContain(
      'COMMUNITY REVIEWS & FEEDBACK:\n[Vote: WOULD_PLAY by Mara]: "Loved the tether"\n[Vote: VOTE by Player]: "No choice given"\n[Vote: WOULD_NOT_PLAY by Player]: "Too hard"\n',
    );
    expect(prompt).toContain(`[Playtester Feedback - Cat: bug]: "Report 15 - ${'x'.repeat(150)}"`);
    expect(prompt).not.toContain('Report 16');
    expect(prompt).toContain('no extra text or markdown formatting outside the JSON:');
  });

  it('says so when there are no comments and no reports, and names no pitch without one', async () => {
    const h = taskHarness('{}');
    await h.service.generateSentimentDigest({ appName: 'Vantrel', votes: [vote('would_play')] });
    expect(h.prompt()).toContain('bug reports for the game "Vantrel".');
    expect(h.prompt()).toContain('COMMUNITY REVIEWS & FEEDBACK:\nNo written vote comments submitted yet.');
    expect(h.prompt()).toContain('PLAYTESTER REPORTS:\nNo playtester reports submitted yet.');
  });

  it.each([
    ['80% positive without a rating is mostly positive', [4, 1], 'mostly_positive'],
    ['79% positive without a rating is mixed', [79, 21], 'mixed'],
  ])('a parsed reply fills its gaps: %s', async (_name, [would, not], rating) => {
    const votes = [...Array(would).fill(vote('would_play')), ...Array(not).fill(vote('would_not_play'))];
    const digest = await taskHarness(fenced({ topRequestedFeatures: [{ feature: 'Co-op', requestCountEstimate: 'High' }] })).service.generateSentimentDigest({ appName: 'V', votes });
    expect(digest).toMatchObject({
      overallScore: digest.positivePercentage,
      sentimentRating: rating,
      executiveSummary: 'Community reaction is positive with key interest in upcoming features.',
      strengths: ['Engaging core loop'],
      painPoints: ['General balance adjustments needed'],
      topRequestedFeatures: [{ feature: 'Co-op', requestCountEstimate: 'High', suggestedCategory: '' }],
      recommendedActions: ['Continue playtest iterations'],
      analyzedVotesCount: votes.length,
    });
  });

  it('keeps the counts it computed over the ones the model gives', async () => {
    const digest = await taskHarness(fenced({ overallScore: 91, sentimentRating: 'overwhelmingly_positive', positivePercentage: 3, analyzedVotesCount: 99 })).service.generateSentimentDigest({
      appName: 'V',
      votes: [vote('would_play')],
    });
    expect(digest).toMatchObject({ overallScore: 91, sentimentRating: 'overwhelmingly_positive', positivePercentage: 100, analyzedVotesCount: 1 });
  });

  it('summarises with the reply when it is not JSON, and with the counts when the request fails', async () => {
    const prose = taskHarness('Players like it. '.repeat(20));
    expect((await prose.service.generateSentimentDigest({ appName: 'V' })).executiveSummary).toBe('Players like it. '.repeat(20).trim().slice(0, 200));
    const failing = taskHarness(new Error('network down'));
    expect((await failing.service.generateSentimentDigest({ appName: 'V' })).executiveSummary).toBe('Analyzed 0 Greenlight community votes (75% positive) and 0 playtester reports for V.');
    expect(failing.warnings()[0][0]).toBe('AI generateSentimentDigest fallback:');
  });
});

describe('generatePitchDeck', () => {
  it('writes the game information it has', async () => {
    const h = taskHarness('{}');
    await h.service.generatePitchDeck({ appName: 'Vantrel', currentTagline: 'Swing.', tags: ['Action', 'Physics'], communityInsights: 'More maps' });
    const prompt = h.prompt();
    expect(prompt).toContain('for Tovren Launcher Greenlight for the game "Vantrel".');
    expect(prompt).toContain('CURRENT GAME INFORMATION:\n- Title: Vantrel\n- Tagline: Swing.\n\n- Tags / Genres: Action, Physics\n\n- Community Feedback Insights: More maps\n');
    expect(prompt).toContain('Return ONLY a valid JSON object matching this exact structure with no extra text or markdown outside the JSON:');
  });

  it.each([
    [
      'an empty answer takes the defaults from the request',
      { appName: 'Vantrel', currentTagline: 'Swing.', currentDescription: 'A grapple game.', tags: ['Action'] },
      fenced({}),
      { title: 'Vantrel - Community Playtest Edition', summary: 'Swing.', hook: 'Dynamic physics-driven gameplay', gameplayPillars: [], pitchText: 'A grapple game.', targetAudience: 'Indie game enthusiasts', suggestedTags: ['Action'] },
    ],
    [
      'an answer that is not JSON becomes the pitch text',
      { appName: 'Vantrel' },
      '## The Vision\nSwing!',
      { title: 'Vantrel - Community Playtest Edition', summary: 'An exciting new indie experience: Vantrel.', hook: 'Dynamic gameplay loop', gameplayPillars: [], pitchText: '## The Vision\nSwing!', targetAudience: 'Indie game fans', suggestedTags: [] },
    ],
  ])('%s', async (_name, request, reply, expected) => {
    expect(await taskHarness(reply).service.generatePitchDeck(request)).toEqual(expected);
  });

  it('passes a failed request to the caller', async () => {
    await expect(taskHarness(new Error('aborted')).service.generatePitchDeck({ appName: 'V' })).rejects.toThrow('aborted');
  });
});

describe('breakdownTask', () => {
  it.each([
    ['critical', 'High', 8, '12 - 20 hours'],
    ['high', 'Medium', 5, '4 - 8 hours'],
    ['medium', 'Low', 3, '4 - 8 hours'],
    ['low', 'Low', 3, '4 - 8 hours'],
    [undefined, 'Low', 3, '4 - 8 hours'],
  ])('without a usable answer, priority %s gives %s, %i points and %s', async (priority, complexity, points, hours) => {
    const h = taskHarness(new Error('No API key configured for GEMINI.'));
    const result = await h.service.breakdownTask({ appName: 'Vantrel', taskTitle: 'Grapple recoil', priority });
    expect(result).toMatchObject({ complexityRating: complexity, recommendedStoryPoints: points, estimatedHoursRange: hours });
    expect(h.warnings()[0][0]).toBe('AI breakdownTask fallback:');
  });

  it.each([
    ['godot', 'Ensure signal disconnections during node disposal to avoid memory leaks.', 'Scaffold node hierarchy, exported properties, and GDScript/C# state machine.'],
    ['Unreal Engine 5', 'Verify replication RPC frequency over network to prevent bandwidth spikes.', 'Create UObject/ActorComponent classes with exposed Blueprint properties and UFUNCTION bindings.'],
    [undefined, 'Maintain state decoupling to ensure deterministic execution.', 'Scaffold core data structures, state machines, and lifecycle methods.'],
  ])('the fallback for engine %s names its risk and core setup', async (engine, risk, setup) => {
    const result = await taskHarness('no json').service.breakdownTask({ appName: 'Vantrel', engine, taskTitle: 'Hook' });
    expect(result.architecturalRisks).toEqual([risk, 'Validate performance under peak particle and physics simulation loads.']);
    expect(result.subtasks[0]).toEqual({
      id: 'sub-fallback-1',
      title: 'Architecture & Core Systems Setup for Hook',
      description: setup,
      category: 'feature',
      priority: 'high',
      estimatedHours: 2.5,
      storyPoints: 2,
      technicalChecklist: ['Define data structures and interface contracts', 'Implement base lifecycle hooks (init, tick, shutdown)'],
      selected: true,
    });
  });

  it('the fallback holds the whole fixed plan', async () => {
    const result = await taskHarness('{"subtasks": "none"}').service.breakdownTask({ appName: 'V', taskTitle: 'Hook' });
    expect(result.taskTitle).toBe('Hook');
    expect(result.summary).toBe('Engineering implementation breakdown and verification checklist for "Hook".');
    expect(result.acceptanceCriteria).toEqual([
      'Core logic for "Hook" functions without unhandled exceptions or frame drops.',
      'All edge cases and null pointer boundaries handled gracefully.',
      'Gameplay telemetry and error logs report zero critical assertions.',
      'Feature verified in local multiplayer/singleplayer test sandbox.',
    ]);
    expect(result.subtasks.map((s) => [s.id, s.title, s.category, s.priority, s.estimatedHours, s.storyPoints, s.technicalChecklist.length, s.selected])).toEqual([
      ['sub-fallback-1', 'Architecture & Core Systems Setup for Hook', 'feature', 'high', 2.5, 2, 2, true],
      ['sub-fallback-2', 'Visual Feedback, UI & HUD Integration', 'art', 'medium', 2, 1, 2, true],
      ['sub-fallback-3', 'Audio Cues & Sound Synthesis Integration', 'sound', 'low', 1.5, 1, 2, true],
      ['sub-fallback-4', 'QA Playtesting, Edge Case Validation & Polish', 'polish', 'high', 1.5, 1, 2, true],
    ]);
    expect(result.subtasks[3].description).toBe('Stress-test boundaries, test network lag, and perform final code review checkin.');
  });

  it('writes the task into the prompt, its double quotes turned single in the template', async () => {
    const h = taskHarness('{}');
    await h.service.breakdownTask({ appName: 'Vantrel', taskTitle: 'He said "go"', category: 'bug', priority: 'critical' });
    const prompt = h.prompt();
    expect(prompt).toContain('GAME: Vantrel\nENGINE: Godot / Unreal\nTASK TITLE: He said "go"\nTASK CATEGORY: bug\nTASK PRIORITY: critical');
    expect(prompt).toContain('DESCRIPTION / DETAILS:\nNo additional details provided.');
    expect(prompt).toContain(`"taskTitle": "He said 'go'"`);
    expect(prompt).toContain('Return ONLY a valid JSON object matching this schema:');
  });

  it('fills every gap of an answer with a subtask list', async () => {
    const before = Date.now();
    const result = await taskHarness(fenced({ subtasks: [{ title: 'Rope physics', estimatedHours: '3', technicalChecklist: ['Verlet'] }, {}] })).service.breakdownTask({
      appName: 'V',
      taskTitle: 'Hook',
      category: 'design',
      priority: 'low',
    });
    expect(result).toMatchObject({ taskTitle: 'Hook', summary: 'Implementation breakdown for Hook.', complexityRating: 'Medium', estimatedHoursRange: '4 - 8 hours', recommendedStoryPoints: 3, architecturalRisks: [], acceptanceCriteria: [] });
    expect(result.subtasks[0]).toMatchObject({ title: 'Rope physics', description: '', category: 'design', priority: 'low', estimatedHours: 2, storyPoints: 1, technicalChecklist: ['Verlet'], selected: true });
    expect(result.subtasks[1]).toMatchObject({ title: 'Subtask #2', technicalChecklist: [] });
    const [, stamp, index] = /^sub-(\d+)-(\d+)$/.exec(result.subtasks[1].id) ?? [];
    expect(Number(stamp)).toBeGreaterThanOrEqual(before);
    expect(index).toBe('1');
  });
});

describe('planSprintFeature', () => {
  it('writes the plan request with its defaults', async () => {
    const h = taskHarness('{}');
    await h.service.planSprintFeature({ appName: 'Vantrel', featureIdea: 'Repair bench' });
    expect(h.prompt()).toContain('sprint plan for "Vantrel".\n\nENGINE: Godot / Unreal / C++\nFEATURE IDEA / USER STORY: Repair bench\nTARGET MILESTONE: Sprint Milestone');
    expect(h.prompt()).toContain('- QA & Polish / Edge Case Validation');
  });

  it('fills every gap of an answer with a task list', async () => {
    const result = await taskHarness(fenced({ tasks: [{ id: 'a' }] })).service.planSprintFeature({ appName: 'V', featureIdea: 'Repair bench' });
    expect(result).toEqual({
      goal: 'Implement Repair bench',
      summary: 'Sprint plan for Repair bench',
      targetDisciplines: ['Design', 'Engineering', 'Art'],
      estimatedTotalHours: 20,
      tasks: [{ id: 'a', title: 'Task #1', description: '', category: 'feature', priority: 'medium', estimatedHours: 3, storyPoints: 2, technicalChecklist: [], selected: true }],
    });
  });

  it('falls back to the five-discipline plan', async () => {
    const h = taskHarness('{"tasks": {}}');
    const result = await h.service.planSprintFeature({ appName: 'V', featureIdea: 'Repair bench' });
    expect(result.goal).toBe('Design, implement, and ship: "Repair bench"');
    expect(result.estimatedTotalHours).toBe(18);
    expect(result.targetDisciplines).toEqual(['Design', 'Engineering', 'Art & UI', 'Audio', 'QA']);
    expect(result.tasks.map((t) => [t.id, t.category, t.priority, t.estimatedHours, t.storyPoints])).toEqual([
      ['plan-fb-1', 'design', 'high', 3, 2],
      ['plan-fb-2', 'feature', 'critical', 6, 5],
      ['plan-fb-3', 'art', 'medium', 4, 3],
      ['plan-fb-4', 'sound', 'low', 2, 1],
      ['plan-fb-5', 'polish', 'high', 3, 2],
    ]);
    expect(result.tasks[0].title).toBe('Technical Design & Parameter Tuning: Repair bench');
    expect(result.tasks[1].description).toBe('Implement core logic, state synchronization, and event handlers for Repair bench.');
    expect(h.warnings()[0][0]).toBe('AI planSprintFeature fallback:');
  });
});
