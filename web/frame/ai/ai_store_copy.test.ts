import { describe, expect, it } from 'vitest';
import { FALLBACK_OBJECTIVES } from './ai_store_copy';
import { fenced, taskHarness } from './testing/ai_task_fakes';

describe('generateStoreListing', () => {
  it('writes the game context it has and the tone', async () => {
    const h = taskHarness('{}');
    await h.service.generateStoreListing({ appName: 'Vantrel', currentTagline: 'Swing.', currentTags: ['Action', 'Physics'], engine: 'godot' });
    expect(h.prompt()).toContain('Write an optimized storefront listing for the game "Vantrel".\n\nGAME CONTEXT:\n- Title: Vantrel\n- Current Tagline: Swing.\n\n- Current Tags: Action, Physics\n- Engine: godot\n- Desired Tone: Punchy & Engaging');
    expect(h.prompt()).toContain('the sections "Core Gameplay", "Key Features" (3-5 bullet points) and "Playtest Vision"');
  });

  it.each([
    [
      'only a selected tagline',
      { selectedTagline: 'Swing hard.' },
      { appName: 'V', currentTags: ['Action'] },
      { taglines: ['Swing hard.'], selectedTagline: 'Swing hard.', description: '', gameplayPillars: [], suggestedTags: ['Action'], targetAudience: 'Indie game enthusiasts' },
    ],
    [
      'only taglines',
      { taglines: ['One', 'Two'], description: '### Hook' },
      { appName: 'V', currentTagline: 'Old.' },
      { taglines: ['One', 'Two'], selectedTagline: 'One', description: '### Hook', gameplayPillars: [], suggestedTags: [], targetAudience: 'Indie game enthusiasts' },
    ],
    [
      'nothing, with the current copy',
      {},
      { appName: 'V', currentTagline: 'Old.', currentDescription: 'Old text.' },
      { taglines: ['Old.'], selectedTagline: 'Old.', description: 'Old text.', gameplayPillars: [], suggestedTags: [], targetAudience: 'Indie game enthusiasts' },
    ],
    [
      'nothing at all',
      { taglines: [] },
      { appName: 'V' },
      { taglines: ['An exciting new indie experience.'], selectedTagline: 'An exciting new indie experience.', description: '', gameplayPillars: [], suggestedTags: [], targetAudience: 'Indie game enthusiasts' },
    ],
  ])('an answer with %s fills its gaps', async (_name, reply, request, expected) => {
    expect(await taskHarness(fenced(reply)).service.generateStoreListing(request)).toEqual(expected);
  });

  it('without a key writes the template listing', async () => {
    const h = taskHarness(new Error('No API key configured for GEMINI.'));
    expect(await h.service.generateStoreListing({ appName: 'Vantrel' })).toEqual({
      taglines: ['Experience high-octane gameplay in Vantrel.', 'Team up and conquer the challenges of Vantrel.', 'A fresh take on indie gameplay built for playtesters.'],
      selectedTagline: 'Experience high-octane gameplay in Vantrel.',
      description:
        'Welcome to Vantrel!\n\n### Core Gameplay\n\nJump into the action and playtest the latest builds with the community.\n\n### Key Features\n\n- Engaging real-time gameplay\n- Full matchmaking integration\n- Active developer updates',
      gameplayPillars: ['Core Mechanics', 'Player Freedom', 'Dynamic Environments'],
      suggestedTags: ['Action', 'Indie', 'Playtest'],
      targetAudience: 'Indie gamers and community playtesters',
    });
    expect(h.warnings()[0][0]).toBe('AI generateStoreListing fallback:');
  });

  it('the fallback keeps the current copy', async () => {
    const result = await taskHarness('not json').service.generateStoreListing({ appName: 'V', currentTagline: 'Swing.', currentDescription: 'Old text.', currentTags: ['Action'] });
    expect(result).toMatchObject({ taglines: ['Swing.', 'Team up and conquer the challenges of V.', 'A fresh take on indie gameplay built for playtesters.'], selectedTagline: 'Swing.', description: 'Old text.', suggestedTags: ['Action'] });
  });
});

describe('generateAnnouncement', () => {
  it.each([
    ['new_build', 'New playable build v2.1.0 is now live on Tovren Launcher'],
    ['milestone', 'Major development milestone (Alpha/Beta) reached for Vantrel'],
    ['bounty', 'Matchmaking playtest bounty active (+50 TovrenBucks per match)'],
    ['patch', 'Patch & hotfix notes for build v2.1.0'],
  ])('without a key titles a %s announcement by its event', async (announcementType, event) => {
    const result = await taskHarness(new Error('no key')).service.generateAnnouncement({ appName: 'Vantrel', channel: 'steam', announcementType, versionNumber: '2.1.0' });
    expect(result).toEqual({
      channel: 'steam',
      announcementType,
      title: `🚀 Vantrel - ${event}`,
      formattedContent: 'New update available for Vantrel! Build v2.1.0 is now live on Tovren Launcher with gameplay updates and balance tuning. Download and test today!',
    });
  });

  it.each([
    ['without highlights', undefined, '- Gameplay balance and bug fixes\n- Performance improvements'],
    ['with highlights', '- New map\n- Rope fix', '- New map\n- Rope fix'],
  ])('the Discord fallback %s', async (_name, highlights, whatsNew) => {
    const result = await taskHarness('nope').service.generateAnnouncement({ appName: 'Vantrel', channel: 'discord', announcementType: 'new_build', highlights });
    expect(result.formattedContent).toBe(
      [
        '🚨 **PLAYTEST UPDATE LIVE!** 🚨',
        'Hey @Playtesters, a brand new build for **Vantrel** (v1.0.0) is now ready to download on Tovren Launcher!',
        `**What's New:**\n${whatsNew}`,
        '👉 Jump into the launcher, launch **Vantrel**, and let us know your feedback in #chat!',
      ].join('\n\n'),
    );
  });

  it('an answer with a title only keeps the given channel and type and the default content', async () => {
    const result = await taskHarness(fenced({ title: 'Big news', channel: 'social', announcementType: 'patch' })).service.generateAnnouncement({ appName: 'Vantrel', channel: 'discord', announcementType: 'bounty' });
    expect(result).toEqual({ channel: 'discord', announcementType: 'bounty', title: 'Big news', formattedContent: 'New build available for Vantrel! Download now on Tovren Launcher.' });
    expect((await taskHarness('{}').service.generateAnnouncement({ appName: 'Vantrel', channel: 'discord', announcementType: 'bounty' })).title).toBe('Vantrel - New Update Live!');
  });

  it('writes the channel guide, the event, the highlights and the bounty', async () => {
    const h = taskHarness('{}');
    await h.service.generateAnnouncement({ appName: 'Vantrel', channel: 'discord', announcementType: 'bounty', highlights: 'Double XQ weekend', bountyAmount: 120 });
    const prompt = h.prompt();
    expect(prompt).toContain('Write a high-impact announcement for the game "Vantrel".');
    expect(prompt).toContain('CHANNEL: DISCORD (Use Discord markdown (bold headers, emojis like 🚀 🔥 🎮, bullet points, role mentions like @everyone or @Playtesters, and clear download instructions).)');
    expect(prompt).toContain('EVENT: Matchmaking playtest bounty active (+120 TovrenBucks per match)\nSPECIFIC HIGHLIGHTS / NOTES:\nDouble XQ weekend\nTOVRENBUCKS BOUNTY: +120 TovrenBucks');
    expect(prompt).toContain('"channel": "discord",\n  "announcementType": "bounty",');
  });

  it('leaves out missing highlights and bounty', async () => {
    const h = taskHarness('{}');
    await h.service.generateAnnouncement({ appName: 'V', channel: 'social', announcementType: 'patch' });
    expect(h.prompt()).toContain('CHANNEL: SOCIAL (Punchy 280-character Twitter/X style');
    expect(h.prompt()).toContain('EVENT: Patch & hotfix notes for build v1.0.0\n\n\n\nReturn ONLY');
  });
});

describe('generatePlaytestObjectives', () => {
  it.each([
    ['an empty array', '[]'],
    ['an object', fenced({ objectives: ['a'] })],
    ['prose', 'Try the rope.'],
  ])('an answer of %s gives the four fallback objectives', async (_name, reply) => {
    const h = taskHarness(reply);
    expect(await h.service.generatePlaytestObjectives({ appName: 'V' })).toEqual([...FALLBACK_OBJECTIVES]);
    expect(h.warnings()[0][0]).toBe('AI generatePlaytestObjectives fallback:');
  });

  it('turns every entry into text', async () => {
    expect(await taskHarness(fenced(['Swing 3 gaps', 42, { goal: 'x' }])).service.generatePlaytestObjectives({ appName: 'V' })).toEqual(['Swing 3 gaps', '42', '{"goal":"x"}']);
  });

  it('writes the overview, the tags and at most five recent reports', async () => {
    const h = taskHarness('[]');
    await h.service.generatePlaytestObjectives({ appName: 'Vantrel', description: 'd'.repeat(400), tags: ['Action', 'Physics'], recentBugsOrFeedback: ['b1', 'b2', 'b3', 'b4', 'b5', 'b6'] });
    const prompt = h.prompt();
    expect(prompt).toContain(`for players trying "Vantrel".\n\nGAME OVERVIEW:\n${'d'.repeat(300)}\nTags: Action, Physics`);
    expect(prompt).toContain('RECENT PLAYER FEEDBACK / BUGS TO VERIFY:\n- b1\n- b2\n- b3\n- b4\n- b5\n');
    expect(prompt).not.toContain('b6');
    expect(prompt).toContain('e.g. "Complete a 3-wave encounter using only secondary weapons to test ammo economy."');
    expect(prompt).toContain('Return ONLY a JSON array of strings:');
    const bare = taskHarness('[]');
    await bare.service.generatePlaytestObjectives({ appName: 'Vantrel' });
    expect(bare.prompt()).toContain('GAME OVERVIEW:\nVantrel\nTags: \n');
    expect(bare.prompt()).not.toContain('RECENT PLAYER FEEDBACK');
  });
});
