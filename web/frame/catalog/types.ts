// A title of the catalogue, as the web API delivers it and the page keeps it. Fields the page
// does not know are kept and passed back unchanged when a title is saved.

export interface ReleaseChannel {
  version: string;
  buildNumber: number;
  downloadUrl: string;
  sizeBytes: number;
  releaseNotes: string;
  updatedAt: string;
  sha256?: string;
  [key: string]: unknown;
}

export interface DevelopmentConfig {
  enabled: boolean;
  engine: 'unreal' | 'godot' | 'custom' | string;
  engineVersion: string;
  sourceControl?: 'perforce' | 'kvsc' | string;
  kvscDepotId?: string;
  kvscServerUrl?: string;
  depotPath?: string;
  stream?: string;
  projectRelativePath?: string;
  customArgs?: string[];
  customLaunchCommand?: string;
  [key: string]: unknown;
}

export interface PackagedConfig {
  enabled: boolean;
  executableRelativePath: string;
  defaultArgs?: string[];
  channels: Record<string, ReleaseChannel>;
  [key: string]: unknown;
}

type ProofOfPlayTier = 'verified_hit' | 'rising_signal' | 'crucible';

// A title's playtest record: approval, verified sessions and how much it still needs testers.
export interface ProofOfPlay {
  verifiedSessions: number;
  wouldPlayPercent: number;
  pulseScore: number;
  tier: ProofOfPlayTier | string;
  needsTesters: boolean;
  targetTesterQuota: number;
  scoutUrgencyScore: number;
  scoutBonusBucks: number;
  [key: string]: unknown;
}

export interface Keybinding {
  action: string;
  key: string;
}

export interface CatalogApp {
  id: string;
  name: string;
  tagline: string;
  description: string;
  iconUrl: string;
  bannerUrl: string;
  screenshots?: string[];
  defaultAccess: 'public' | 'invite_only' | string;
  userAccessLevel: 'admin' | 'developer' | 'playtester' | string;
  tags: string[];
  developmentConfig?: DevelopmentConfig;
  packagedConfig?: PackagedConfig;
  matchmakingBounty?: number;
  isFollowed?: boolean;
  canAdmin?: boolean;
  isOwner?: boolean;
  ownerId?: string;
  submissionStatus?: 'none' | 'pending' | 'approved' | 'rejected' | string;
  submissionNotes?: string;
  submittedAt?: string;
  playtestObjectives?: string[];
  knownIssues?: string[];
  keybindings?: Keybinding[];
  greenlightPitch?: { voteCount?: number; [key: string]: unknown };
  // The web API's figures; the page fills in the tester-need figures a record lacks.
  proofOfPlay?: Partial<ProofOfPlay>;
  [key: string]: unknown;
}
