// Three built-in concepts the arena offers when the web API has no pitches, so that voting can be
// tried on a fresh install or offline. Dates are counted from when the page script loaded.
import type { GreenlightPitch } from '../../frame/api/types';
import { CATALOG_IMAGES } from '../../frame/catalog/catalog_images';

const DAY_MS = 24 * 60 * 60 * 1000;
const LOADED_AT = Date.now();
const daysAgo = (days: number) => new Date(LOADED_AT - days * DAY_MS).toISOString();

// One placeholder trailer for all three.
const PLACEHOLDER_TRAILER = 'https://www.youtube.com/watch?v=aqz-KE-bpKQ';

interface DemoSeed {
  id: string;
  appId: 'ombertide' | 'vantrel' | 'sodrick';
  appName: string;
  versionNumber: number;
  voteCount: number;
  daysOld: number;
  appTags: string[];
  title: string;
  summary: string;
  pitchText: string;
}

const SEEDS: DemoSeed[] = [
  {
    id: 'demo_pitch_ombertide_v1',
    appId: 'ombertide',
    appName: 'Ombertide',
    versionNumber: 1,
    voteCount: 31,
    daysOld: 2,
    appTags: ['Action', 'Survival', 'Unreal Engine', 'Shooter'],
    title: 'Ombertide: Ashfall Expeditions',
    summary: 'Lead a four-person salvage crew into a drowned city where every night the tide of ash climbs one floor higher.',
    pitchText: [
      '### The Vision',
      'A co-op survival shooter about getting out before the ash does. Each expedition is a run of five nights; what you salvage funds the next crew.',
      '',
      '### Mechanics Under Test',
      '- The rising ash line that closes off lower floors',
      '- Scavenged weapon mods with a durability budget',
      '- Revives that cost the whole crew oxygen',
      '',
      '### Questions for Playtesters',
      '- Does the ash line feel threatening or just slow?',
      '- Is a five-night run too long for one sitting?',
    ].join('\n'),
  },
  {
    id: 'demo_pitch_vantrel_v2',
    appId: 'vantrel',
    appName: 'Vantrel',
    versionNumber: 2,
    voteCount: 44,
    daysOld: 1,
    appTags: ['Arcade', 'Multiplayer', 'Godot', 'Sports'],
    title: 'Vantrel v2: Tether League',
    summary: 'Two-on-two arcade hoverball where teammates share one energy tether that both boosts and binds them.',
    pitchText: [
      '### What Changed Since v1',
      'Feedback on v1 asked for more control; the tether now slackens when either player brakes, and goals score double after a perfect pass.',
      '',
      '### Features Under Test',
      '- Shared tether boost and slack',
      '- Ranked two-on-two queue with short three-minute matches',
      '- Four new arenas with moving goals',
      '',
      '### Questions for Playtesters',
      '- Is the tether readable in the middle of a crowded match?',
      '- Do three-minute matches feel too short?',
    ].join('\n'),
  },
  {
    id: 'demo_pitch_sodrick_v1',
    appId: 'sodrick',
    appName: 'Sodrick',
    versionNumber: 1,
    voteCount: 19,
    daysOld: 3,
    appTags: ['Action', 'Unreal Engine', 'Multiplayer'],
    title: 'Sodrick: Siege of the Lantern Keep',
    summary: 'Asymmetric castle sieges where one team builds the walls during the day and the other tears them down at night.',
    pitchText: [
      '### The Concept',
      'Eight defenders fortify a keep in a daylight building phase; eight raiders arrive at dusk with siege engines they assembled in the woods.',
      '',
      '### Mechanics Under Test',
      '- Day-night phase switch and wall stress physics',
      '- Siege engines that can be sabotaged before they reach the walls',
      '',
      '### Questions for Playtesters',
      '- Is the building phase long enough to matter?',
      '- Which side feels stronger after three rounds?',
    ].join('\n'),
  },
];

function demoPitch(seed: DemoSeed): GreenlightPitch {
  const images = CATALOG_IMAGES[seed.appId];
  const { daysOld, ...fields } = seed;
  return {
    ...fields,
    appIconUrl: images.iconUrl,
    appBannerUrl: images.bannerUrl,
    trailerUrl: PLACEHOLDER_TRAILER,
    mediaUrls: [images.bannerUrl, ...images.screenshots],
    status: 'active',
    hasVoted: false,
    createdAt: daysAgo(daysOld),
    updatedAt: new Date(LOADED_AT).toISOString(),
  };
}

export const DEMO_PITCHES: readonly GreenlightPitch[] = SEEDS.map(demoPitch);
