// Records the web API client carries. Fields the page does not read pass through untouched.
// Each record the page reads is what its decoder returns (records_*.ts): one type per record.
export type { AuthReply, AvatarReply, BuildUploadResult, CurrentUser, LauncherRelease } from './records_accounts';
export type {
  Activity,
  BountyClaim,
  DeveloperTask,
  FeedbackItem,
  GreenlightPitch,
  MatchBeacon,
  PitchVote,
  PitchVoteResult,
  Poll,
  PollVoteReply,
} from './records_community';
export type {
  ChatChannel,
  ChatMember,
  ChatMessage,
  ConversationReply,
  DMConversation,
  DMMessage,
  FriendEntry,
  FriendRequestReply,
  FriendsReply,
  FriendUser,
  UserProfile,
} from './records_social';

// What the page sends and asks with, and the shapes of its own calls.

export interface NewMatchBeacon {
  appId: string | null;
  sessionId: string | null;
  currentPlayers: number | null;
  maxPlayers: number | null;
  mode: string | null;
  region: string | null;
}

type FeedbackCategory = 'feature' | 'bug' | 'gameplay' | 'balance' | 'art_audio' | 'other' | string;

export interface NewFeedback {
  appId: string | null;
  category: FeedbackCategory;
  title: string;
  content: string;
}

export interface FeedbackFilters {
  appId?: string;
  status?: string;
  category?: string;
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

export interface NewPoll {
  appId: string;
  question: string;
  description?: string;
  options: string[];
  allowMultiple: boolean;
}

export type PitchVoteChoice = 'would_play' | 'might_play' | 'would_not_play';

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

export type JsonObject = Record<string, unknown>;

