// Records the web API client carries. Fields the page does not read pass through untouched.

export interface CurrentUser {
  id: string;
  email: string;
  displayName: string;
  globalRole: 'admin' | 'user' | 'playtester' | string;
  projectAccess: Record<string, 'admin' | 'developer' | 'playtester' | string>;
  tovrenBucks: number;
  avatarUrl?: string;
  createdAt?: string;
  [key: string]: unknown;
}

export interface AuthReply {
  token: string;
  user: CurrentUser;
  [key: string]: unknown;
}

export interface LauncherRelease {
  id: string;
  version: string;
  buildNumber: number;
  downloadUrl: string;
  sizeBytes: number;
  releaseNotes: string;
  publishedAt: string;
  [key: string]: unknown;
}

export interface Activity {
  type: 'playing' | 'developing' | string;
  text: string;
  appId?: string;
  sessionId?: string;
  joinable?: boolean;
  currentPlayers?: number;
  maxPlayers?: number;
  [key: string]: unknown;
}

export interface MatchBeacon {
  id: string;
  appId: string;
  appName: string;
  appIconUrl: string;
  sessionId: string;
  isHost: boolean;
  hasClaimed: boolean;
  hostDisplayName: string;
  bountyBucks: number;
  mode: string;
  region: string;
  currentPlayers: number;
  maxPlayers: number;
  [key: string]: unknown;
}

export interface NewMatchBeacon {
  appId: string | null;
  sessionId: string | null;
  currentPlayers: number | null;
  maxPlayers: number | null;
  mode: string | null;
  region: string | null;
}

export interface BountyClaim {
  bucksAwarded: number;
  appName?: string;
  newBalance?: number;
  [key: string]: unknown;
}

export type FeedbackCategory = 'feature' | 'bug' | 'gameplay' | 'balance' | 'art_audio' | 'other' | string;

export interface NewFeedback {
  appId: string | null;
  category: FeedbackCategory;
  title: string;
  content: string;
}

export interface FeedbackItem extends NewFeedback {
  id: string;
  status: 'open' | 'reviewed' | 'in_progress' | 'archived' | string;
  devNotes?: string;
  adminNotes?: string;
  userId?: string;
  userName?: string;
  userEmail?: string;
  createdAt?: string;
  source?: string;
  metadata?: unknown;
  [key: string]: unknown;
}

export interface FeedbackFilters {
  appId?: string;
  status?: string;
  category?: string;
}

export interface DeveloperTask {
  id: string;
  appId: string;
  taskNumber?: number;
  taskKey?: string;
  title: string;
  description?: string | null;
  status?: string;
  priority?: string;
  category?: string;
  assignedToUserId?: string | null;
  createdByUserId?: string | null;
  createdByName?: string;
  orderIndex?: number;
  branchOrTag?: string | null;
  createdAt?: string;
  updatedAt?: string;
  [key: string]: unknown;
}

export interface NewDeveloperTask {
  appId: string;
  title: string;
  description?: string | null;
  category?: string;
  priority?: string;
  status?: string;
  assignedToUserId?: string | null;
  branchOrTag?: string | null;
  [key: string]: unknown;
}

export interface TaskFilters {
  status?: string;
  category?: string;
}

export interface ChatChannel {
  id: string;
  appId: string;
  name: string;
  topic?: string;
  channelType: 'text' | 'voice' | string;
  createdAt: string;
  activeParticipants?: unknown[];
  [key: string]: unknown;
}

export interface ChatMessage {
  id: string;
  channelId: string;
  appId: string;
  userId: string;
  userName: string;
  userRole: string;
  userAvatarUrl?: string;
  content: string;
  createdAt: string;
  [key: string]: unknown;
}

export interface FriendUser {
  id: string;
  displayName: string;
  email?: string;
  avatarUrl?: string;
  isOnline?: boolean;
  activity?: Activity | null;
  lastSeenAt?: string;
  [key: string]: unknown;
}

export interface FriendEntry {
  friendshipId: string;
  user: FriendUser;
  [key: string]: unknown;
}

export interface FriendsReply {
  friends: FriendEntry[];
  incoming: FriendEntry[];
  outgoing: FriendEntry[];
  [key: string]: unknown;
}

// A conversation and its participants are what their decoders return.
export type { DMConversation, DMParticipant } from './records_social';

export interface DMMessage {
  id: string;
  conversationId: string;
  senderId: string;
  senderName: string;
  senderAvatarUrl?: string;
  content: string;
  createdAt: string;
  [key: string]: unknown;
}

// A poll is what its decoder returns.
export type { Poll, PollOption } from './records_community';

export interface NewPoll {
  appId: string;
  question: string;
  description?: string;
  options: string[];
  allowMultiple: boolean;
}

export type PitchVoteChoice = 'would_play' | 'might_play' | 'would_not_play';

// One version of one title's pitch, as the web API lists it.
export interface GreenlightPitch {
  id: string;
  appId: string;
  appName?: string;
  appIconUrl?: string;
  appBannerUrl?: string;
  appTags?: string[];
  title: string;
  summary?: string;
  // Plain text with line breaks, never markup.
  pitchText?: string;
  trailerUrl?: string;
  mediaUrls?: string[];
  status?: 'active' | 'draft' | 'archived' | string;
  versionNumber?: number;
  voteCount?: number;
  hasVoted?: boolean;
  userVoteChoice?: PitchVoteChoice | string;
  userVoteFeedback?: string;
  createdAt?: string;
  updatedAt?: string;
  [key: string]: unknown;
}

export interface PitchVoteResult {
  success?: boolean;
  voteCount?: number;
  bucksAwarded?: number;
  newBalance?: number;
  error?: string;
  [key: string]: unknown;
}

// One player's recorded vote on a pitch version.
export interface PitchVote {
  id: string;
  userDisplayName?: string;
  choice: 'would_play' | 'might_play' | 'would_not_play' | string;
  feedbackText?: string;
  createdAt?: string;
  [key: string]: unknown;
}

export interface NewPitchVersion {
  title: string;
  summary?: string;
  pitchText?: string;
  trailerUrl?: string;
  mediaUrls?: string[];
  status?: string;
}

export interface VoiceState {
  isMuted: boolean;
  isDeafened: boolean;
  isSpeaking: boolean;
}

export interface UploadProgress {
  bytesUploaded: number;
  totalBytes: number;
  percentage: number;
  currentPart: number;
  totalParts: number;
}

export interface BuildUploadRequest {
  appId: string;
  channel: string;
  file: File | (Blob & { name: string });
  version: string;
  buildNumber: number;
  executableRelativePath: string;
  releaseNotes: string;
  purgeOld?: boolean;
  onProgress?: (progress: UploadProgress) => void;
  // Stops the upload: the running part is abandoned and the upload aborted on the web API.
  signal?: AbortSignal;
}

export interface BuildUploadResult {
  downloadUrl: string;
  sizeBytes: number;
  [key: string]: unknown;
}

export type JsonObject = Record<string, unknown>;

// Replies whose fields callers read, as the client hands them on.

export interface ProfileReply {
  user: CurrentUser;
  token?: string;
  [key: string]: unknown;
}

export interface AvatarReply {
  avatarUrl: string;
  user?: CurrentUser;
  [key: string]: unknown;
}

export interface UserProfile {
  displayName?: string;
  email?: string;
  avatarUrl?: string;
  createdAt?: string;
  lastSeenAt?: string;
  tovrenBucks?: number;
  isOnline?: boolean;
  activity?: Activity | null;
  bio?: string;
  [key: string]: unknown;
}

// A chat member is what its decoder returns.
export type { ChatMember } from './records_social';

export interface ConversationReply {
  conversationId: string;
  [key: string]: unknown;
}

export interface FriendRequestReply {
  accepted?: boolean;
  [key: string]: unknown;
}

export interface PollVoteReply {
  votes?: Record<string, number>;
  totalVotes?: number;
  userVotedOptionIds?: string[];
  [key: string]: unknown;
}
