import { describe, expect, it } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import { catalogueLine, keywordSearch } from './ai_recommend';
import { fenced, taskHarness } from './testing/ai_task_fakes';

const title = (id: string, fields: Partial<CatalogApp> = {}): CatalogApp => ({ id, name: id, tagline: '', description: '', tags: [], ...fields }) as CatalogApp;

const catalogue = [
  title('calm', { name: 'Calm Garden', tagline: 'Grow quietly.', tags: ['Cozy'] }),
  title('b10', { matchmakingBounty: 10 }),
  title('b80', { matchmakingBounty: 80, isFollowed: true }),
  title('b40', { matchmakingBounty: 40, greenlightPitch: { voteCount: 12 } }),
  title('b80b', { matchmakingBounty: 80 }),
  title('b60', { matchmakingBounty: 60, tags: ['Action', 'Co-op', 'Physics', 'Indie'], greenlightPitch: {} }),
];

describe('recommendGames', () => {
  it('answers an empty catalogue at once', async () => {
    const h = taskHarness('{}');
    expect(await h.service.recommendGames({ apps: [] })).toEqual({ topPickAppId: '', summaryRationale: 'No games are currently available in the catalog.', recommendations: [], suggestedFollowUpQuestions: [] });
    expect(h.requests).toEqual([]);
  });

  it.each([
    ['high_bounty', ['b80', 'b80b', 'b60', 'b40']],
    ['greenlight', ['b40', 'b60', 'calm', 'b10']],
    ['relaxing', ['b80', 'calm', 'b10', 'b40']],
    ['', ['b80', 'calm', 'b10', 'b40']],
  ])('without a key, vibe %j picks four titles scored 95, 88, 81 and 74', async (vibe, ids) => {
    const h = taskHarness(new Error('No API key configured for GEMINI.'));
    const result = await h.service.recommendGames({ apps: catalogue, vibe, query: 'ignored' });
    expect(result.recommendations.map((r) => [r.appId, r.matchScore])).toEqual(ids.map((id, i) => [id, [95, 88, 81, 74][i]]));
    expect(result.topPickAppId).toBe(ids[0]);
    expect(result.summaryRationale).toBe('Handpicked selections from the Tovren Launcher library tailored to your current session.');
    expect(result.suggestedFollowUpQuestions).toEqual(['Which games have active TovrenBucks bounties?', 'Show me games with multiplayer co-op', 'What is newest in the Greenlight arena?']);
    expect(h.warnings()[0][0]).toBe('AI recommendGames fallback:');
  });

  it('the fallback explains each pick by tagline, bounty or popularity', async () => {
    const apps = [catalogue[0], catalogue[5], title('plain')];
    const result = await taskHarness('nope').service.recommendGames({ apps });
    expect(result.recommendations).toEqual([
      { appId: 'calm', appName: 'Calm Garden', matchScore: 95, headlineReason: 'Grow quietly.', keyHighlights: ['Cozy'], suggestedPlayStyle: 'Casual session' },
      { appId: 'b60', appName: 'b60', matchScore: 88, headlineReason: 'Active +60 TovrenBucks bounty', keyHighlights: ['Action', 'Co-op', 'Physics'], suggestedPlayStyle: 'Playtest and claim bounty' },
      { appId: 'plain', appName: 'plain', matchScore: 81, headlineReason: 'Popular indie title', keyHighlights: ['Community Favorite'], suggestedPlayStyle: 'Casual session' },
    ]);
  });

  it('writes the catalogue, the vibe, the query and the player into the prompt', async () => {
    const h = taskHarness('{}');
    await h.service.recommendGames({ apps: catalogue.slice(0, 2), vibe: 'coop_friends', query: '  tether  ', currentUser: { displayName: 'Pat', tovrenBucks: 20 } });
    const prompt = h.prompt();
    expect(prompt).toContain('Selected Player Vibe: "Multiplayer co-op, team synergy, squad play"\nPlayer Query: "tether"\nPlayer: Pat (TovrenBucks Balance: 20)');
    expect(prompt).toContain('AVAILABLE GAME CATALOG:\n[ID: calm] "Calm Garden" | Tagline: Grow quietly. | Tags: Cozy\n[ID: b10] "b10" | Bounty: +10 TovrenBucks\n');
    expect(prompt).toContain('"matchScore": number (50 to 99)');
    expect(prompt).toContain('no extra text or markdown outside the JSON:');
  });

  it('leaves out an unknown vibe and an empty query', async () => {
    const h = taskHarness('{}');
    await h.service.recommendGames({ apps: catalogue.slice(0, 1), vibe: 'toString', query: '  ' });
    expect(h.prompt()).not.toMatch(/Selected Player Vibe|Player Query|Player:/);
  });

  it('a catalogue line names every part it has', () => {
    const full = title('v', {
      name: 'Vantrel',
      tagline: 'Swing.',
      tags: ['Action', 'Physics'],
      description: 'd'.repeat(250),
      matchmakingBounty: 25,
      developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4' },
      isFollowed: true,
      greenlightPitch: { voteCount: 7 },
      playtestObjectives: ['Win', 'Swing far'],
    });
    expect(catalogueLine(full)).toBe(
      `[ID: v] "Vantrel" | Tagline: Swing. | Tags: Action, Physics | Summary: ${'d'.repeat(200)} | Bounty: +25 TovrenBucks | Engine: godot | Followed by Player: Yes | In Greenlight: Yes (7 votes) | Playtest Goals: Win; Swing far`,
    );
  });

  it('reads an answer, clamping scores and filling gaps', async () => {
    const reply = fenced({ recommendations: [{ appId: 'calm', matchScore: 140 }, { appId: 'gone', matchScore: -5, appName: 'Gone Game' }, { matchScore: 'high' }] });
    const result = await taskHarness(reply).service.recommendGames({ apps: catalogue });
    expect(result).toEqual({
      topPickAppId: 'calm',
      summaryRationale: 'Here are the top games matching your preferences in Tovren Launcher.',
      recommendations: [
        { appId: 'calm', appName: 'Calm Garden', matchScore: 100, headlineReason: 'Great match for your selected playstyle.', keyHighlights: ['Active playtest builds available'], suggestedPlayStyle: 'Casual play session' },
        { appId: 'gone', appName: 'Gone Game', matchScore: 0, headlineReason: 'Great match for your selected playstyle.', keyHighlights: ['Active playtest builds available'], suggestedPlayStyle: 'Casual play session' },
        { appId: '', appName: 'Featured Title', matchScore: 85, headlineReason: 'Great match for your selected playstyle.', keyHighlights: ['Active playtest builds available'], suggestedPlayStyle: 'Casual play session' },
      ],
      suggestedFollowUpQuestions: ['Which game has the highest reward bounty?', 'What can I play in under 20 minutes?', 'Show games with controller support'],
    });
  });

  it('takes the first catalogue id as top pick when nothing else names one', async () => {
    const result = await taskHarness(fenced({ recommendations: [{ matchScore: 90 }] })).service.recommendGames({ apps: catalogue });
    expect(result.topPickAppId).toBe('calm');
  });

  it('an empty recommendation list falls back', async () => {
    const result = await taskHarness(fenced({ topPickAppId: 'b10', recommendations: [] })).service.recommendGames({ apps: catalogue, vibe: 'high_bounty' });
    expect(result.topPickAppId).toBe('b80');
  });
});

describe('semanticSearch', () => {
  const apps = [
    title('a', { name: 'Tether Run', tagline: 'Fast.' }),
    title('b', { name: 'Skyline', tagline: 'A tether adventure.' }),
    title('c', { name: 'Cliffs', tagline: 'Tether and climb.', tags: ['Tether Physics'] }),
    title('d', { name: 'Moss', tags: ['tethered'] }),
    title('e', { name: 'Tether Tether', tagline: 'tether', tags: ['tether'] }),
  ];

  it('without a key matches names (60) and tags (35) but not a tagline alone (30); tagline and tag give 65', async () => {
    const h = taskHarness(new Error('No API key configured for GEMINI.'));
    expect(await h.service.semanticSearch({ apps, query: 'TETHER' })).toEqual({
      matches: [
        { appId: 'a', matchScore: 60, reason: 'Matches title "Tether Run"' },
        { appId: 'c', matchScore: 65, reason: 'Matches genre tag' },
        { appId: 'e', matchScore: 99, reason: 'Matches genre tag' },
      ],
    });
    expect(h.warnings()).toEqual([]);
  });

  it('keeps the query untrimmed in the keyword search', () => {
    expect(keywordSearch(apps, ' run').matches.map((m) => m.appId)).toEqual(['a']);
    expect(keywordSearch(apps, 'run ').matches).toEqual([]);
  });

  it.each([
    ['a blank query', [title('a')], '   '],
    ['an empty catalogue', [], 'tether'],
  ])('%s gives no matches without a request', async (_name, list, query) => {
    const h = taskHarness('[]');
    expect(await h.service.semanticSearch({ apps: list, query })).toEqual({ matches: [] });
    expect(h.requests).toEqual([]);
  });

  it('sends the reduced catalogue and reads the ranked array as it is', async () => {
    const h = taskHarness(fenced([{ appId: 'b', matchScore: 91, reason: 'About tethers' }, { appId: 'zz' }]));
    const long = title('l', { name: 'Long', tagline: 'T', tags: ['x'], description: 'y'.repeat(300), iconUrl: 'icon.png' });
    expect(await h.service.semanticSearch({ apps: [long], query: ' tether ' })).toEqual({
      matches: [
        { appId: 'b', matchScore: 91, reason: 'About tethers' },
        { appId: 'zz', matchScore: 70, reason: 'Semantic match' },
      ],
    });
    const prompt = h.prompt();
    expect(prompt.startsWith('Rank the relevance of each game to this player search query: "tether".')).toBe(true);
    const games = JSON.parse(prompt.slice(prompt.indexOf('GAMES:\n') + 7, prompt.indexOf('\n\nAssign')));
    expect(games).toEqual([{ id: 'l', name: 'Long', tagline: 'T', tags: ['x'], description: 'y'.repeat(160) }]);
    expect(prompt).toContain('Only include games with score >= 50.');
    expect(h.requests[0].onChunk).toBeTypeOf('function');
  });

  it.each([
    ['an object', fenced({ matches: [{ appId: 'a' }] }), []],
    ['prose', 'Tether Run fits best.', ['a', 'c', 'e']],
  ])('a reply that is %s', async (_name, reply, ids) => {
    const result = await taskHarness(reply).service.semanticSearch({ apps, query: 'tether' });
    expect(result.matches.map((m) => m.appId)).toEqual(ids);
  });
});
