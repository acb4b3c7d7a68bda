// The two guided tours as data: where each step takes the page, what it points at and what
// its card says.
import type { HubTab } from '../frame/shell/navigation';
import type { PersonaMode } from '../frame/shell/persona';

export type TourTrack = 'playtester' | 'developer';
export type TourPlacement = 'top' | 'bottom' | 'left' | 'right';

interface TourNavState {
  view: 'browse' | 'greenlight' | 'game';
  personaMode: PersonaMode;
  activeTab?: 'packaged' | 'chat' | 'developer';
  devHubTab?: HubTab;
}

export interface TourStep {
  id: string;
  targetSelector: string;
  fallbackSelector?: string;
  badge: string;
  title: string;
  description: string;
  tip?: string;
  rewardBadge?: string;
  preferredPlacement?: TourPlacement;
  navState: TourNavState;
}

const anchor = (id: string) => `[data-tour-id="${id}"]`;

export const PLAYER_TOUR_STEPS: TourStep[] = [
  {
    id: 'pt-1-next-fest',
    targetSelector: anchor('browse-next-fest-controls'),
    badge: 'Step 1 of 7 • Anti-Snowball Discovery',
    title: 'Welcome to the "Never-Ending Next Fest"',
    description: 'Unlike Steam—which ranks games by raw popularity so big titles snowball—Orvel ranks games by your Personal Genre Taste, human "Would Play %" approval rate, and which builds need playtesters right now.',
    tip: 'Click the "Needs Testers" tab anytime to browse fresh builds waiting for their first 8 human playtesters.',
    rewardBadge: '+15 to +40 Scout Bonus XQ',
    preferredPlacement: 'bottom',
    navState: { view: 'browse', personaMode: 'player' },
  },
  {
    id: 'pt-2-ai-scout',
    targetSelector: anchor('browse-ai-discovery'),
    badge: 'Step 2 of 7 • Taste & Vibe Matching',
    title: 'Scout Fresh Builds or Ask AI What to Play',
    description: 'Click "Scout Fresh Build" to jump straight into an under-tested game matched to your favorite genres, or click "What Should I Play?" to tell the AI your mood, session length, or squad size.',
    tip: 'You can also type natural descriptions like "cozy co-op survival" in the search bar and click the Sparkles icon.',
    preferredPlacement: 'bottom',
    navState: { view: 'browse', personaMode: 'player' },
  },
  {
    id: 'pt-3-greenlight',
    targetSelector: anchor('sidebar-greenlight'),
    badge: 'Step 3 of 7 • Community Greenlight Arena',
    title: 'Vote on Game Pitches & Shape What Gets Built',
    description: 'Developers post iterative pitches (v1, v2...) with gameplay trailers here before full release. Watch pitches, vote "Would Play" or "Not For Me", and leave feedback to help indies iterate.',
    tip: 'Every pitch you review and vote on immediately rewards your account with Tovren Bucks.',
    rewardBadge: '+10 Tovren Bucks / Vote',
    preferredPlacement: 'right',
    navState: { view: 'greenlight', personaMode: 'player' },
  },
  {
    id: 'pt-4-packaged-hub',
    targetSelector: anchor('packaged-status-card'),
    fallbackSelector: anchor('hero-primary-action'),
    badge: 'Step 4 of 7 • 1-Click Builds & Objectives',
    title: 'Download Builds & Check Playtest Objectives',
    description: 'Each game page gives you 1-click installation from Cloudflare R2, release channel switching (main, beta, nightly), and a checklist of what the developer needs you to test in the current build.',
    tip: 'Orvel verifies SHA-256 checksums automatically and tracks your play session in real time.',
    preferredPlacement: 'top',
    navState: { view: 'game', personaMode: 'player', activeTab: 'packaged' },
  },
  {
    id: 'pt-5-beacons',
    targetSelector: anchor('packaged-beacon-bar'),
    fallbackSelector: anchor('packaged-status-card'),
    badge: 'Step 5 of 7 • Live Multiplayer Beacons',
    title: 'Need Players? Broadcast a Matchmaking Beacon',
    description: 'Testing a multiplayer game and need a lobby? Click "Broadcast Matchmaking Beacon" to send a live callout toast to everyone on Orvel. Players who click your beacon auto-launch straight into your session!',
    tip: 'Answering a multiplayer beacon callout earns you the game’s Matchmaking Bounty.',
    rewardBadge: '+50 Tovren Bucks Bounty',
    preferredPlacement: 'bottom',
    navState: { view: 'game', personaMode: 'player', activeTab: 'packaged' },
  },
  {
    id: 'pt-6-f8-feedback',
    targetSelector: anchor('hero-feedback-btn'),
    fallbackSelector: anchor('sidebar-utility-strip'),
    badge: 'Step 6 of 7 • Instant In-Game Bug Reporting',
    title: 'Press F8 Anytime to Report Bugs & Earn Rewards',
    description: 'While playing any game—or right here from the header—press F8 to open the Feedback Reporter. It automatically attaches your CPU, GPU, RAM, and OS specs so developers can reproduce bugs fast.',
    tip: 'Submitting actionable bug reports or playtest impressions rewards you with +25 Tovren Bucks.',
    rewardBadge: '+25 Tovren Bucks / Report',
    preferredPlacement: 'bottom',
    navState: { view: 'game', personaMode: 'player', activeTab: 'packaged' },
  },
  {
    id: 'pt-7-community-ai',
    targetSelector: anchor('sidebar-utility-strip'),
    badge: 'Step 7 of 7 • Chat, Voice & Copilot AI',
    title: 'Talk to Developers, Join Voice Rooms & Ask Copilot',
    description: 'Every game has real-time Team & Community Chat plus 1-click WebRTC Voice Rooms at the bottom of the sidebar. Need help or game tips? Open Copilot AI anytime!',
    tip: 'Want to see how developers build and ship games on Orvel? Switch to the Developer Tour below!',
    preferredPlacement: 'right',
    navState: { view: 'game', personaMode: 'player', activeTab: 'chat' },
  },
];

export const DEVELOPER_TOUR_STEPS: TourStep[] = [
  {
    id: 'dev-1-persona-mode',
    targetSelector: anchor('sidebar-persona-switcher'),
    fallbackSelector: anchor('sidebar-brand-header'),
    badge: 'Step 1 of 7 • Dev Studio Mode',
    title: 'Switch Between Player & Dev Studio Mode',
    description: 'Flip this toggle to "Dev Studio" to transform Orvel from a playtester launcher into your full game studio workspace. Notice how the tall store banner automatically collapses into a compact 60px bar to give your tools maximum screen room!',
    tip: 'You can switch back to Player Mode anytime to see your game page exactly as playtesters see it.',
    preferredPlacement: 'right',
    navState: { view: 'game', personaMode: 'developer', activeTab: 'developer', devHubTab: 'engine' },
  },
  {
    id: 'dev-2-sync-launch',
    targetSelector: anchor('dev-sync-launch-bar'),
    badge: 'Step 2 of 7 • 1-Click Sync & Engine Launch',
    title: 'Pull Latest & Launch Your Engine in 1 Click',
    description: 'The Action Center at the top of your workspace pulls the latest depot files and launches your project into Unreal Engine, Godot, or any Custom / Code-First toolchain (cargo run, zig build run, npm run dev).',
    tip: 'Click "Configure" on the right side of the bar whenever you need to change workspace paths or engine versions.',
    preferredPlacement: 'bottom',
    navState: { view: 'game', personaMode: 'developer', activeTab: 'developer', devHubTab: 'engine' },
  },
  {
    id: 'dev-3-ai-sdk',
    targetSelector: anchor('dev-copy-ai-sdk'),
    fallbackSelector: anchor('dev-sync-launch-bar'),
    badge: 'Step 3 of 7 • Post-Engine & AI-Native Runtime',
    title: 'Zero-SDK Localhost Bridge (127.0.0.1:27088)',
    description: 'Building a custom engine or coding with an AI agent (Antigravity, Claude Code, Cursor)? Click "Copy AI SDK Prompt" and paste it into your agent. Your game gets player identity, multiplayer lobbies, beacons, and bug reporting over localhost HTTP in 10 seconds—zero C++ SDKs to compile!',
    tip: 'Orvel automatically injects TOVREN_LAUNCHER_PORT=27088 into every game process it launches.',
    preferredPlacement: 'bottom',
    navState: { view: 'game', personaMode: 'developer', activeTab: 'developer', devHubTab: 'engine' },
  },
  {
    id: 'dev-4-source-control',
    targetSelector: anchor('dev-source-control-panel'),
    fallbackSelector: anchor('dev-sync-launch-bar'),
    badge: 'Step 4 of 7 • TovrenSourceControl (KVSC) & Perforce',
    title: 'Binary-First Version Control & File Locking',
    description: 'Manage your game depot using Orvel’s built-in TovrenSourceControl (KVSC) or Perforce Helix Core. Check status, push changelists, and lock binary assets (.uasset, .umap, .blend, .png) so teammates never overwrite each other’s work.',
    tip: 'Use the "AI Commit Summary" button to automatically write clean changelist descriptions from your modified files.',
    preferredPlacement: 'top',
    navState: { view: 'game', personaMode: 'developer', activeTab: 'developer', devHubTab: 'engine' },
  },
  {
    id: 'dev-5-feedback-triage',
    targetSelector: anchor('dev-subtab-feedback'),
    badge: 'Step 5 of 7 • AI Playtest Feedback Triage',
    title: 'Turn F8 Player Bug Reports into Actionable Insights',
    description: 'Every bug report and playtest impression submitted by players lands here with full hardware telemetry. Click "Run AI Triage" to automatically classify severity, identify root-cause hypotheses, and convert reports into Kanban tasks in 1 click.',
    tip: 'Resolving player feedback keeps your game’s Proof-of-Play quality rating high.',
    preferredPlacement: 'bottom',
    navState: { view: 'game', personaMode: 'developer', activeTab: 'developer', devHubTab: 'feedback' },
  },
  {
    id: 'dev-6-kanban-tasks',
    targetSelector: anchor('dev-subtab-tasks'),
    badge: 'Step 6 of 7 • Studio Kanban, AI Sprints & Polls',
    title: 'Plan Sprints, Track Tasks & Poll Your Community',
    description: 'Organize your roadmap across Backlog, To Do, In Progress, Review, and Done. Use the AI Sprint Planner to break high-level goals into tasks, or publish live Community Polls to let playtesters vote on upcoming features.',
    preferredPlacement: 'bottom',
    navState: { view: 'game', personaMode: 'developer', activeTab: 'developer', devHubTab: 'tasks' },
  },
  {
    id: 'dev-7-title-studio',
    targetSelector: anchor('sidebar-studio-btn'),
    badge: 'Step 7 of 7 • Publishing Builds & Greenlight Pitches',
    title: 'Open Title Studio to Upload Builds & Manage Access',
    description: 'Click the Studio button here in the sidebar header (or "+ Add" in the Library) to create a new game, upload packaged .zip builds to Cloudflare R2, post Greenlight pitches, configure custom engine commands, and invite team members.',
    tip: 'Every new build you upload automatically enters the Next Fest Scout Queue so players are incentivized to test it!',
    preferredPlacement: 'right',
    navState: { view: 'game', personaMode: 'developer', activeTab: 'developer', devHubTab: 'engine' },
  },
];

// Any track other than the two has no steps.
export function tourStepsFor(track: string | null | undefined): TourStep[] {
  if (track === 'playtester') return PLAYER_TOUR_STEPS;
  if (track === 'developer') return DEVELOPER_TOUR_STEPS;
  return [];
}
