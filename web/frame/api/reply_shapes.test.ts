// Every operation of the web API client against success replies of the wrong shape: each reply
// is its operation's well-formed record with fields removed, set to null or given another type
// (or the whole body swapped). The operation must resolve to a record or list of the shape its
// callers rely on, or fail the way its style says (a ReplyShapeError, never a TypeError later
// on); what it keeps of the account must stay readable too.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { harness, type Harness, type RecordedRequest } from '../testing/api_fakes';
import { anything, bool, dict, fields, list, nonEmpty, nothing, nul, num, oneOf, opt, problemOf, spoilt, str, type Shape } from '../testing/record_shapes';
import type { ApiClient } from './client';
import { userKey } from '../storage/user_keys';
import { ReplyShapeError } from './read_reply';
import { UnsentMessageFailure } from './chat';

// Records as the web API sends them.
const USER = { id: 'u1', email: 'pat@tovren.test', displayName: 'Pat', globalRole: 'admin', projectAccess: { vantrel: 'developer' }, tovrenBucks: 20, avatarUrl: '/a.png', createdAt: '2026-01-01T00:00:00Z' };
const CHANNEL_RECORD = { version: '0.0.62', buildNumber: 62, downloadUrl: 'https://d.test/v.zip', sizeBytes: 75, releaseNotes: 'notes', updatedAt: '2026-09-17T23:46:33Z', sha256: 'ab' };
const APP = {
  id: 'vantrel',
  name: 'Vantrel',
  tagline: 'Arcade',
  description: 'A game',
  iconUrl: '/i.png',
  bannerUrl: '/b.png',
  screenshots: ['/s1.png'],
  defaultAccess: 'public',
  userAccessLevel: 'developer',
  tags: ['Arcade', 'Godot'],
  developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.6.2', sourceControl: 'kvsc', depotPath: '//V/...', customArgs: ['-log'] },
  packagedConfig: { enabled: true, executableRelativePath: 'V/V', defaultArgs: ['-x'], channels: { playtest: CHANNEL_RECORD } },
  matchmakingBounty: 50,
  isFollowed: true,
  ownerId: 'u1',
  submissionStatus: 'pending',
  playtestObjectives: ['Play'],
  knownIssues: ['None'],
  keybindings: [{ action: 'Jump', key: 'Space' }],
  greenlightPitch: { voteCount: 3 },
  proofOfPlay: { verifiedSessions: 4, needsTesters: true, targetTesterQuota: 10, scoutUrgencyScore: 2, scoutBonusBucks: 5, tier: 'crucible' },
};
const RELEASE = { id: 'r1', version: 'v1.2.0', buildNumber: 12, downloadUrl: 'https://d.test/l.exe', sizeBytes: 9, releaseNotes: 'n', publishedAt: '2026-09-01T00:00:00Z' };
const ACTIVITY = { type: 'playing', text: 'Playing Vantrel (1/4)', appId: 'vantrel', sessionId: 's1', joinable: true, currentPlayers: 1, maxPlayers: 4 };
const PITCH = { id: 'p1', appId: 'vantrel', appName: 'Vantrel', appTags: ['Arcade'], title: 'Pitch', summary: 'S', pitchText: 'T', trailerUrl: 'https://v.test', mediaUrls: ['https://m.test'], status: 'active', versionNumber: 2, voteCount: 3, hasVoted: false, userVoteChoice: 'might_play' };
const MESSAGE = { id: 'm1', channelId: 'c1', appId: 'vantrel', userId: 'u2', userName: 'Ann', userRole: 'admin', userAvatarUrl: '/a.png', content: 'hi', createdAt: '2026-10-01T09:00:00Z' };
const FRIEND = { id: 'u2', displayName: 'Ann', email: 'ann@t.test', avatarUrl: '/a.png', isOnline: true, activity: ACTIVITY, lastSeenAt: '2026-10-01T09:00:00Z' };
const DM = { id: 'd1', conversationId: 'cv1', senderId: 'u2', senderName: 'Ann', senderAvatarUrl: '/a.png', content: 'hi', createdAt: '2026-10-01T09:00:00Z' };
const POLL = { id: 'poll1', appId: 'vantrel', question: 'Q?', description: 'D', options: [{ id: 'o1', text: 'A' }, { id: 'o2', text: 'B' }], votes: { o1: 2 }, totalVotes: 2, userVotedOptionIds: ['o1'], allowMultiple: false, isClosed: false };
const FEEDBACK = { id: 'f1', appId: 'vantrel', category: 'bug', title: 'Crash', content: 'It crashed', status: 'open', devNotes: 'n', userId: 'u2', userName: 'Ann', createdAt: '2026-10-01T09:00:00Z', source: 'game', metadata: { fps: 30 } };
const TASK = { id: 't1', appId: 'vantrel', taskNumber: 1, taskKey: 'VANT-1', title: 'Fix', description: 'd', status: 'review', priority: 'high', category: 'bug', assignedToUserId: null, createdByName: 'Pat', orderIndex: 1, branchOrTag: null, createdAt: '2026-10-01T09:00:00Z' };
const BEACON = { id: 'b1', appId: 'vantrel', appName: 'Vantrel', appIconUrl: '/i.png', sessionId: 's1', isHost: false, hasClaimed: false, hostDisplayName: 'Ann', bountyBucks: 50, mode: 'ranked', region: 'eu', currentPlayers: 2, maxPlayers: 8 };
const PARTICIPANT = { userId: 'u2', displayName: 'Ann', avatarUrl: null, role: 'admin', isMuted: false, isDeafened: false, isSpeaking: true, trackId: 'tr1' };

// What callers rely on.
const USER_SHAPE = fields({
  id: nonEmpty,
  email: str,
  displayName: str,
  globalRole: oneOf('admin', 'user', 'playtester'),
  projectAccess: dict(oneOf('admin', 'developer', 'playtester')),
  tovrenBucks: num,
  avatarUrl: opt(str),
  createdAt: opt(str),
});
const ADMIN_USER_SHAPE = fields({ id: nonEmpty, email: str, displayName: str, globalRole: str, projectAccess: dict(str), tovrenBucks: num });
const CHANNEL_SHAPE = fields({ version: str, buildNumber: num, downloadUrl: str, sizeBytes: num, releaseNotes: str, updatedAt: str, sha256: opt(str) });
const texts = list(str);
const APP_SHAPE = fields({
  id: nonEmpty,
  name: str,
  tagline: str,
  description: str,
  iconUrl: str,
  bannerUrl: str,
  screenshots: opt(texts),
  defaultAccess: oneOf('public', 'invite_only'),
  userAccessLevel: oneOf('admin', 'developer', 'playtester'),
  tags: texts,
  developmentConfig: opt(
    fields({
      enabled: bool,
      engine: oneOf('unreal', 'godot', 'custom'),
      engineVersion: str,
      sourceControl: opt(oneOf('perforce', 'kvsc')),
      depotPath: opt(str),
      stream: opt(str),
      projectRelativePath: opt(str),
      customArgs: opt(texts),
      customLaunchCommand: opt(str),
    }),
  ),
  packagedConfig: opt(fields({ enabled: bool, executableRelativePath: str, defaultArgs: opt(texts), channels: dict(CHANNEL_SHAPE) })),
  matchmakingBounty: opt(num),
  isFollowed: opt(bool),
  canAdmin: opt(bool),
  isOwner: opt(bool),
  ownerId: opt(str),
  submissionStatus: opt(oneOf('none', 'pending', 'approved', 'rejected')),
  playtestObjectives: opt(texts),
  knownIssues: opt(texts),
  keybindings: opt(list(fields({ action: str, key: str }))),
  greenlightPitch: opt(fields({ voteCount: opt(num) })),
  proofOfPlay: opt(fields({ verifiedSessions: opt(num), needsTesters: opt(bool), targetTesterQuota: opt(num), scoutUrgencyScore: opt(num), scoutBonusBucks: opt(num), tier: opt(str) })),
});
const RELEASE_SHAPE = fields({ id: nonEmpty, version: str, buildNumber: num, downloadUrl: str, sizeBytes: num, releaseNotes: str, publishedAt: str });
const ACTIVITY_SHAPE = nul(fields({ type: oneOf('playing', 'developing'), text: str, appId: opt(str), sessionId: opt(str), joinable: opt(bool), currentPlayers: opt(num), maxPlayers: opt(num) }));
const PITCH_SHAPE = fields({
  id: nonEmpty,
  appId: str,
  appName: opt(str),
  appTags: opt(texts),
  title: str,
  summary: opt(str),
  pitchText: opt(str),
  trailerUrl: opt(str),
  mediaUrls: opt(texts),
  status: opt(oneOf('active', 'draft', 'archived')),
  versionNumber: opt(num),
  voteCount: opt(num),
  hasVoted: opt(bool),
});
const VOTE_SHAPE = fields({ id: nonEmpty, userDisplayName: opt(str), choice: oneOf('would_play', 'might_play', 'would_not_play'), feedbackText: opt(str) });
const CHAT_CHANNEL_SHAPE = fields({ id: nonEmpty, appId: str, name: str, topic: opt(str), channelType: oneOf('text', 'voice'), createdAt: str, activeParticipants: opt(list(anything)) });
const MESSAGE_SHAPE = fields({ id: nonEmpty, channelId: str, appId: str, userId: str, userName: str, userRole: str, userAvatarUrl: opt(str), content: str, createdAt: str });
const MEMBER_SHAPE = fields({ id: nonEmpty, displayName: str, role: str, avatarUrl: opt(str), isOnline: bool, activity: opt(ACTIVITY_SHAPE) });
const PARTICIPANT_SHAPE = fields({ userId: nonEmpty, displayName: str, avatarUrl: opt(nul(str)), role: opt(str), isMuted: opt(bool), isDeafened: opt(bool), isSpeaking: opt(bool), trackId: opt(str) });
const SIGNAL_SHAPE = fields({ fromUserId: nonEmpty, signalType: opt(str), type: opt(str), payload: str });
const FRIEND_SHAPE = fields({ id: nonEmpty, displayName: str, email: opt(str), avatarUrl: opt(str), isOnline: opt(bool), activity: opt(ACTIVITY_SHAPE), lastSeenAt: opt(str) });
const FRIEND_ENTRY_SHAPE = fields({ friendshipId: nonEmpty, user: FRIEND_SHAPE });
const DM_SHAPE = fields({ id: nonEmpty, conversationId: str, senderId: str, senderName: str, senderAvatarUrl: opt(str), content: str, createdAt: str });
const CONVERSATION_SHAPE = fields({
  id: nonEmpty,
  isGroup: opt(bool),
  title: opt(nul(str)),
  participants: opt(list(fields({ id: nonEmpty, displayName: str, isOnline: opt(bool) }))),
  recipient: opt(nul(FRIEND_SHAPE)),
  lastMessage: opt(nul(DM_SHAPE)),
  unreadCount: opt(num),
  updatedAt: opt(str),
});
const POLL_SHAPE = fields({
  id: nonEmpty,
  appId: str,
  question: str,
  description: opt(str),
  options: list(fields({ id: nonEmpty, text: str })),
  votes: opt(dict(num)),
  totalVotes: opt(num),
  userVotedOptionIds: opt(texts),
  allowMultiple: opt(bool),
  isClosed: opt(bool),
});
const FEEDBACK_SHAPE = fields({
  id: nonEmpty,
  appId: nul(str),
  category: oneOf('feature', 'bug', 'gameplay', 'balance', 'art_audio', 'other'),
  title: str,
  content: str,
  status: oneOf('open', 'reviewed', 'in_progress', 'archived'),
  devNotes: opt(str),
  adminNotes: opt(str),
  userId: opt(str),
  userName: opt(str),
  userEmail: opt(str),
  createdAt: opt(str),
});
const TASK_SHAPE = fields({
  id: nonEmpty,
  appId: str,
  taskNumber: opt(num),
  taskKey: opt(str),
  title: str,
  description: opt(nul(str)),
  status: oneOf('todo', 'in_progress', 'review', 'done'),
  priority: oneOf('critical', 'high', 'medium', 'low'),
  category: oneOf('feature', 'bug', 'art', 'sound', 'design', 'polish'),
  assignedToUserId: opt(nul(str)),
  createdByName: opt(str),
  orderIndex: opt(num),
  branchOrTag: opt(nul(str)),
});
const BEACON_SHAPE = fields({
  id: nonEmpty,
  appId: str,
  appName: str,
  appIconUrl: str,
  sessionId: str,
  isHost: bool,
  hasClaimed: bool,
  hostDisplayName: str,
  bountyBucks: num,
  mode: str,
  region: str,
  currentPlayers: num,
  maxPlayers: num,
});
const RECEIPT = fields({});

interface Operation {
  name: keyof ApiClient;
  call: (client: ApiClient) => Promise<unknown>;
  // A well-formed success reply; `byPath` when the operation makes several requests.
  reply: unknown;
  byPath?: (request: RecordedRequest, reply: Record<string, unknown>) => unknown;
  result: Shape;
  // Quiet and local operations never reject, whatever they are sent.
  neverRejects?: boolean;
}

const file = Object.assign(new Blob([new Uint8Array(3)]), { name: 'build.zip' });
const releaseForm = () => {
  const form = new FormData();
  form.append('version', '1.2.0');
  return form;
};

const OPERATIONS: Operation[] = [
  { name: 'testConnection', call: (c) => c.testConnection(), reply: { timestamp: '2026-10-01T10:00:00Z' }, result: fields({ success: bool, message: str }), neverRejects: true },
  { name: 'login', call: (c) => c.login('pat@tovren.test', 'pw'), reply: { token: 'tok-2', user: USER }, result: fields({ token: nonEmpty, user: USER_SHAPE }) },
  { name: 'register', call: (c) => c.register('pat@tovren.test', 'pw', 'Pat'), reply: { token: 'tok-2', user: USER }, result: fields({ token: nonEmpty, user: USER_SHAPE }) },
  // A reply without a readable account says nothing about the session: it fails, and the page stays signed in.
  { name: 'getMe', call: (c) => c.getMe(), reply: { user: USER }, result: nul(fields({ user: USER_SHAPE })) },
  { name: 'updateProfile', call: (c) => c.updateProfile('Pat'), reply: { user: USER, token: 'tok-3' }, result: USER_SHAPE },
  { name: 'uploadAvatar', call: (c) => c.uploadAvatar('data:image/webp;base64,AA=='), reply: { avatarUrl: '/a.webp', user: USER }, result: fields({ avatarUrl: nonEmpty, user: opt(USER_SHAPE) }) },
  { name: 'removeAvatar', call: (c) => c.removeAvatar(), reply: { user: USER }, result: fields({ user: opt(USER_SHAPE) }) },
  { name: 'changePassword', call: (c) => c.changePassword('a', 'b'), reply: { ok: true }, result: nothing },
  // A catalogue it cannot read fails with this machine's copy to show (titles.test.ts).
  { name: 'fetchApps', call: (c) => c.fetchApps(), reply: { apps: [APP, { ...APP, id: 'other' }] }, result: list(APP_SHAPE) },
  { name: 'saveApp', call: (c) => c.saveApp(APP as never), reply: { app: APP }, result: nothing },
  { name: 'deleteApp', call: (c) => c.deleteApp('vantrel'), reply: {}, result: nothing, neverRejects: true },
  { name: 'fetchUsers', call: (c) => c.fetchUsers(), reply: { users: [USER, { ...USER, id: 'u2', globalRole: 'superadmin' }] }, result: list(ADMIN_USER_SHAPE), neverRejects: true },
  { name: 'createUser', call: (c) => c.createUser({ email: 'e', displayName: 'd', password: 'p', globalRole: 'user' }), reply: { userId: 'u9' }, result: fields({ userId: nonEmpty }) },
  { name: 'updateUser', call: (c) => c.updateUser('u1', { displayName: 'x' }), reply: {}, result: nothing },
  { name: 'updateUserAccess', call: (c) => c.updateUserAccess('u1', []), reply: {}, result: nothing },
  { name: 'deleteUser', call: (c) => c.deleteUser('u1'), reply: {}, result: nothing },
  { name: 'resetUserPassword', call: (c) => c.resetUserPassword('u1', 'pw'), reply: {}, result: nothing },
  { name: 'getAppAccess', call: (c) => c.getAppAccess('vantrel'), reply: { collaborators: [{ userId: 'u2', displayName: 'Ann', avatarUrl: '/a.png', accessLevel: 'developer' }] }, result: list(fields({ userId: nonEmpty, displayName: str, avatarUrl: opt(str) })), neverRejects: true },
  { name: 'addAppAccess', call: (c) => c.addAppAccess('vantrel', 'ann@t.test', 'developer'), reply: { collaborator: { userId: 'u2', displayName: 'Ann' } }, result: fields({ collaborator: opt(fields({ displayName: str })) }), neverRejects: true },
  { name: 'removeAppAccess', call: (c) => c.removeAppAccess('vantrel', 'u2'), reply: { success: true }, result: RECEIPT, neverRejects: true },
  { name: 'getR2StorageSummary', call: (c) => c.getR2StorageSummary(), reply: { totalBytes: 1024, builds: [] }, result: fields({ totalBytes: num }) },
  { name: 'deletePackagedBuild', call: (c) => c.deletePackagedBuild('vantrel', 'playtest'), reply: {}, result: nothing },
  {
    name: 'uploadPackagedBuildChunked',
    call: (c) => c.uploadPackagedBuildChunked({ appId: 'vantrel', channel: 'playtest', file, version: '1', buildNumber: 1, executableRelativePath: 'V', releaseNotes: '' }),
    reply: { start: { uploadId: 'up1', key: 'k1' }, part: { etag: 'e1' }, complete: { downloadUrl: 'https://d.test/v.zip', sizeBytes: 3 } },
    byPath: (request, reply) => (request.path.includes('/start') ? reply.start : request.path.includes('/part') ? reply.part : request.path.includes('/complete') ? reply.complete : {}),
    result: fields({ downloadUrl: nonEmpty, sizeBytes: num }),
  },
  { name: 'getLatestLauncherRelease', call: (c) => c.getLatestLauncherRelease(), reply: { release: RELEASE }, result: nul(RELEASE_SHAPE), neverRejects: true },
  { name: 'getLauncherReleases', call: (c) => c.getLauncherReleases(), reply: { releases: [RELEASE] }, result: list(RELEASE_SHAPE), neverRejects: true },
  { name: 'publishLauncherRelease', call: (c) => c.publishLauncherRelease(releaseForm()), reply: { release: RELEASE }, result: RELEASE_SHAPE },
  { name: 'adjustTovrenBucks', call: (c) => c.adjustTovrenBucks('u1', 5, 'why'), reply: { newBalance: 25 }, result: fields({ newBalance: num }) },
  { name: 'getMyTovrenBucks', call: (c) => c.getMyTovrenBucks(), reply: { balance: 25, transactions: [{ amount: 5 }] }, result: fields({ balance: num, transactions: list(anything) }), neverRejects: true },
  {
    name: 'fetchAppPitchVersions',
    call: (c) => c.fetchAppPitchVersions('vantrel'),
    reply: { pitches: [{ pitch: PITCH, totalVotes: 3, recentVotes: [{ id: 'v1', userDisplayName: 'Ann', choice: 'would_play', feedbackText: 'fun' }] }] },
    result: list(fields({ pitch: PITCH_SHAPE, totalVotes: opt(num), recentVotes: opt(list(VOTE_SHAPE)) })),
    neverRejects: true,
  },
  { name: 'createAppPitchVersion', call: (c) => c.createAppPitchVersion('vantrel', { title: 't' }), reply: { pitch: PITCH }, result: RECEIPT, neverRejects: true },
  { name: 'updatePitchStatus', call: (c) => c.updatePitchStatus('vantrel', 'p1', 'draft'), reply: { success: true }, result: RECEIPT, neverRejects: true },
  { name: 'submitAppForPublic', call: (c) => c.submitAppForPublic('vantrel', 'notes'), reply: { success: true }, result: RECEIPT, neverRejects: true },
  { name: 'cancelAppSubmission', call: (c) => c.cancelAppSubmission('vantrel'), reply: { success: true }, result: RECEIPT, neverRejects: true },
  { name: 'getPendingSubmissions', call: (c) => c.getPendingSubmissions(), reply: { submissions: [{ ...APP, ownerDisplayName: 'Pat' }] }, result: list(APP_SHAPE), neverRejects: true },
  { name: 'reviewAppSubmission', call: (c) => c.reviewAppSubmission('vantrel', 'approve'), reply: { success: true }, result: RECEIPT, neverRejects: true },
  { name: 'getChatChannels', call: (c) => c.getChatChannels('vantrel'), reply: { channels: [{ id: 'c1', appId: 'vantrel', name: 'general', topic: 't', channelType: 'voice', createdAt: 'now', activeParticipants: [PARTICIPANT] }] }, result: list(CHAT_CHANNEL_SHAPE), neverRejects: true },
  { name: 'createChatChannel', call: (c) => c.createChatChannel('vantrel', 'new'), reply: { channel: { id: 'c2', appId: 'vantrel', name: 'new', channelType: 'text', createdAt: 'now' } }, result: CHAT_CHANNEL_SHAPE },
  { name: 'getChatMessages', call: (c) => c.getChatMessages('c1'), reply: { messages: [MESSAGE, { ...MESSAGE, id: 'm2' }] }, result: list(MESSAGE_SHAPE), neverRejects: true },
  { name: 'sendChatMessage', call: (c) => c.sendChatMessage('c1', 'vantrel', 'hi'), reply: { message: MESSAGE }, result: MESSAGE_SHAPE },
  { name: 'deleteChatMessage', call: (c) => c.deleteChatMessage('m1'), reply: {}, result: nothing, neverRejects: true },
  { name: 'getChatMembers', call: (c) => c.getChatMembers('vantrel'), reply: { members: [{ id: 'u2', displayName: 'Ann', role: 'admin', avatarUrl: '/a.png', isOnline: true, activity: ACTIVITY }] }, result: list(MEMBER_SHAPE), neverRejects: true },
  { name: 'createVoiceSession', call: (c) => c.createVoiceSession(), reply: { mode: 'sfu', sessionId: 's1', iceServers: [{ urls: 'stun:s.test' }] }, result: fields({ mode: oneOf('sfu', 'p2p'), sessionId: opt(str), iceServers: opt(list(fields({}))) }) },
  { name: 'joinVoiceChannel', call: (c) => c.joinVoiceChannel('c1', 's1'), reply: { participants: [PARTICIPANT] }, result: fields({ participants: list(PARTICIPANT_SHAPE) }) },
  { name: 'leaveVoiceChannel', call: (c) => c.leaveVoiceChannel('c1'), reply: {}, result: nothing, neverRejects: true },
  { name: 'voiceHeartbeat', call: (c) => c.voiceHeartbeat('c1', { isMuted: false, isDeafened: false, isSpeaking: true }), reply: { participants: [PARTICIPANT] }, result: list(PARTICIPANT_SHAPE), neverRejects: true },
  { name: 'sendVoiceTracks', call: (c) => c.sendVoiceTracks('s1', { type: 'offer', sdp: 'v=0' }), reply: { sessionDescription: { type: 'answer', sdp: 'v=0' } }, result: fields({ sessionDescription: opt(nul(fields({ type: str, sdp: str }))) }) },
  { name: 'sendVoiceSignal', call: (c) => c.sendVoiceSignal('c1', 'offer', '{}'), reply: {}, result: nothing, neverRejects: true },
  { name: 'getVoiceSignals', call: (c) => c.getVoiceSignals('c1'), reply: { signals: [{ fromUserId: 'u2', signalType: 'offer', payload: '{"sdp":"v=0"}' }, { fromUserId: 'u3', type: 'ice-candidate', payload: { candidate: 'c' } }] }, result: list(SIGNAL_SHAPE), neverRejects: true },
  { name: 'sendHeartbeat', call: (c) => c.sendHeartbeat(null), reply: {}, result: nothing, neverRejects: true },
  { name: 'sendOffline', call: (c) => c.sendOffline(), reply: {}, result: nothing, neverRejects: true },
  {
    name: 'getFriends',
    call: (c) => c.getFriends(),
    reply: { friends: [{ friendshipId: 'fr1', user: FRIEND }], incoming: [{ friendshipId: 'fr2', user: { ...FRIEND, id: 'u3' } }], outgoing: [] },
    result: fields({ friends: list(FRIEND_ENTRY_SHAPE), incoming: list(FRIEND_ENTRY_SHAPE), outgoing: list(FRIEND_ENTRY_SHAPE) }),
    neverRejects: true,
  },
  {
    name: 'getUserProfile',
    call: (c) => c.getUserProfile('u2'),
    reply: { profile: { displayName: 'Ann', email: 'ann@t.test', avatarUrl: '/a.png', createdAt: 'then', tovrenBucks: 3, isOnline: true, activity: ACTIVITY, bio: 'hi' } },
    result: nul(fields({ displayName: opt(str), email: opt(str), avatarUrl: opt(str), createdAt: opt(str), tovrenBucks: opt(num), isOnline: opt(bool), activity: opt(ACTIVITY_SHAPE), bio: opt(str) })),
    neverRejects: true,
  },
  { name: 'sendFriendRequest', call: (c) => c.sendFriendRequest({ email: 'ann@t.test' }), reply: { accepted: true }, result: fields({ accepted: opt(bool) }) },
  { name: 'respondToFriendRequest', call: (c) => c.respondToFriendRequest('fr1', 'accept'), reply: {}, result: nothing },
  { name: 'removeFriend', call: (c) => c.removeFriend('u2'), reply: {}, result: nothing },
  {
    name: 'getDMConversations',
    call: (c) => c.getDMConversations(),
    reply: { conversations: [{ id: 'cv1', isGroup: true, title: 'Squad', participants: [{ id: 'u2', displayName: 'Ann', isOnline: true }], recipient: FRIEND, lastMessage: DM, unreadCount: 2, updatedAt: 'now' }] },
    result: list(CONVERSATION_SHAPE),
    neverRejects: true,
  },
  { name: 'getOrCreateDMConversation', call: (c) => c.getOrCreateDMConversation('u2'), reply: { conversationId: 'cv1' }, result: fields({ conversationId: nonEmpty }) },
  { name: 'createGroupDM', call: (c) => c.createGroupDM(['u2', 'u3'], 'Squad'), reply: { conversationId: 'cv2' }, result: fields({ conversationId: nonEmpty }) },
  { name: 'updateGroupDMTitle', call: (c) => c.updateGroupDMTitle('cv2', 'S'), reply: {}, result: nothing },
  { name: 'addGroupDMParticipants', call: (c) => c.addGroupDMParticipants('cv2', ['u4']), reply: {}, result: nothing },
  { name: 'leaveGroupDM', call: (c) => c.leaveGroupDM('cv2', 'u1'), reply: {}, result: nothing },
  { name: 'getDMMessages', call: (c) => c.getDMMessages('cv1'), reply: { messages: [DM] }, result: list(DM_SHAPE), neverRejects: true },
  { name: 'sendDMMessage', call: (c) => c.sendDMMessage('cv1', 'hi'), reply: { message: DM }, result: DM_SHAPE },
  { name: 'deleteDMMessage', call: (c) => c.deleteDMMessage('d1'), reply: {}, result: nothing, neverRejects: true },
  { name: 'getPolls', call: (c) => c.getPolls('vantrel'), reply: { polls: [POLL] }, result: list(POLL_SHAPE), neverRejects: true },
  { name: 'createPoll', call: (c) => c.createPoll({ appId: 'vantrel', question: 'Q', options: ['a', 'b'], allowMultiple: false }), reply: { poll: POLL }, result: POLL_SHAPE },
  { name: 'votePoll', call: (c) => c.votePoll('poll1', 'o1'), reply: { votes: { o1: 3 }, totalVotes: 3, userVotedOptionIds: ['o1'] }, result: fields({ votes: opt(dict(num)), totalVotes: opt(num), userVotedOptionIds: opt(texts) }) },
  { name: 'setPollStatus', call: (c) => c.setPollStatus('poll1', true), reply: {}, result: nothing },
  { name: 'deletePoll', call: (c) => c.deletePoll('poll1'), reply: {}, result: nothing },
  { name: 'submitFeedback', call: (c) => c.submitFeedback({ appId: null, category: 'bug', title: 't', content: 'c' }), reply: { success: true, id: 'f2' }, result: RECEIPT, neverRejects: true },
  { name: 'getDeveloperFeedback', call: (c) => c.getDeveloperFeedback('vantrel'), reply: { feedback: [FEEDBACK] }, result: list(FEEDBACK_SHAPE), neverRejects: true },
  { name: 'updateDeveloperFeedback', call: (c) => c.updateDeveloperFeedback('f1', { status: 'reviewed' }), reply: {}, result: nothing },
  { name: 'getAdminFeedback', call: (c) => c.getAdminFeedback(), reply: { feedback: [FEEDBACK, { ...FEEDBACK, id: 'f2', appId: null }] }, result: list(FEEDBACK_SHAPE), neverRejects: true },
  { name: 'updateFeedback', call: (c) => c.updateFeedback('f1', { status: 'archived' }), reply: {}, result: nothing },
  { name: 'deleteFeedback', call: (c) => c.deleteFeedback('f1'), reply: {}, result: nothing },
  { name: 'getDeveloperTasks', call: (c) => c.getDeveloperTasks('vantrel'), reply: { tasks: [TASK] }, result: list(TASK_SHAPE), neverRejects: true },
  { name: 'createDeveloperTask', call: (c) => c.createDeveloperTask({ appId: 'vantrel', title: 'Fix' }), reply: { task: TASK }, result: TASK_SHAPE },
  // A confirmation without a readable task changes the kept one (seeded below) instead.
  { name: 'updateDeveloperTask', call: (c) => c.updateDeveloperTask('t1', 'vantrel', { status: 'done' }), reply: { task: { ...TASK, status: 'done' } }, result: TASK_SHAPE, neverRejects: true },
  { name: 'deleteDeveloperTask', call: (c) => c.deleteDeveloperTask('t1', 'vantrel'), reply: {}, result: nothing, neverRejects: true },
  { name: 'getActiveMatchBeacons', call: (c) => c.getActiveMatchBeacons(), reply: { beacons: [BEACON] }, result: list(BEACON_SHAPE), neverRejects: true },
  { name: 'createMatchBeacon', call: (c) => c.createMatchBeacon({ appId: 'vantrel', sessionId: 's1', currentPlayers: 1, maxPlayers: 4, mode: null, region: null }), reply: { beacon: BEACON }, result: BEACON_SHAPE },
  { name: 'cancelMatchBeacon', call: (c) => c.cancelMatchBeacon('b1'), reply: {}, result: nothing, neverRejects: true },
  { name: 'claimMatchBounty', call: (c) => c.claimMatchBounty('b1'), reply: { bucksAwarded: 50, appName: 'Vantrel', newBalance: 70 }, result: fields({ bucksAwarded: num, appName: opt(str), newBalance: opt(num) }) },
  { name: 'followApp', call: (c) => c.followApp('vantrel'), reply: {}, result: bool, neverRejects: true },
  { name: 'unfollowApp', call: (c) => c.unfollowApp('vantrel'), reply: {}, result: bool, neverRejects: true },
  { name: 'getFollowedAppIds', call: (c) => c.getFollowedAppIds(), reply: { followedAppIds: ['vantrel', 'sodrick'] }, result: list(nonEmpty), neverRejects: true },
  { name: 'fetchGreenlightPitches', call: (c) => c.fetchGreenlightPitches(), reply: { pitches: [PITCH] }, result: list(PITCH_SHAPE), neverRejects: true },
  { name: 'voteGreenlightPitch', call: (c) => c.voteGreenlightPitch('p1', 'fun'), reply: { success: true, voteCount: 4, bucksAwarded: 10, newBalance: 30 }, result: fields({ success: opt(bool), voteCount: opt(num), bucksAwarded: opt(num), newBalance: opt(num), error: opt(str) }) },
  { name: 'unvoteGreenlightPitch', call: (c) => c.unvoteGreenlightPitch('p1'), reply: { success: true }, result: RECEIPT, neverRejects: true },
];

// The operations that take no reply: the sign-in state (local) and the title cache.
const LOCAL_ONLY = ['getAuthToken', 'setAuthToken', 'clearAuthToken', 'getCurrentUser', 'setCurrentUser', 'updateLocalAppCache', 'localApps', 'onBeforeSignIn', 'onSessionRefused', 'keptChatMessages', 'unsentChatMessages', 'discardUnsentChatMessage'];

async function prepared(): Promise<Harness> {
  const h = harness();
  await h.signIn();
  h.storage.setItem('tovren_launcher_user', JSON.stringify(USER));
  h.storage.setItem(userKey('tovren_launcher_tasks_vantrel', USER.id), JSON.stringify([TASK]));
  return h;
}

// The outcome of one call: a problem to report, or null when the call kept its promise.
async function outcomeOf(operation: Operation, body: unknown): Promise<string | null> {
  const h = await prepared();
  // Always JSON: a body that is not is a failure of its own (the parse failure), tested elsewhere.
  const sent = (request: RecordedRequest) => (operation.byPath ? operation.byPath(request, (body ?? {}) as Record<string, unknown>) : body);
  h.reply((request) => ({ body: JSON.stringify(sent(request) ?? null) }));
  let problem: string | null;
  try {
    problem = problemOf(operation.result, await operation.call(h.client));
  } catch (caught) {
    // A chat message that was not confirmed fails with the copy it kept, and the shape failure
    // as its cause.
    const error = caught instanceof UnsentMessageFailure ? (caught as { cause?: unknown }).cause : caught;
    if (operation.neverRejects) problem = `rejected: ${String(error)}`;
    else if (!(error instanceof ReplyShapeError)) problem = `rejected with something other than a shape failure: ${String(error)}`;
    else problem = error.message.startsWith("The web API's reply holds no readable ") ? null : `unclear message: ${error.message}`;
  }
  // What the call kept of the account (sign-ins, balances) is as readable as what it returned.
  return problem ?? problemOf(nul(USER_SHAPE), h.client.getCurrentUser());
}

describe('replies of the wrong shape', () => {
  it('cover every operation that reads a reply', async () => {
    const { client } = harness();
    const covered = [...OPERATIONS.map((operation) => operation.name), ...LOCAL_ONLY];
    expect(covered.sort()).toEqual(Object.keys(client).sort());
  });

  it.each(OPERATIONS.map((operation) => [operation.name, operation] as const))('%s: a well-formed reply gives its record', async (_name, operation) => {
    expect(await outcomeOf(operation, operation.reply)).toBeNull();
  });

  it.each(OPERATIONS.map((operation) => [operation.name, operation] as const))('%s: a spoilt reply gives a well-typed result or its documented failure', async (_name, operation) => {
    await fc.assert(
      fc.asyncProperty(spoilt(operation.reply), async (body) => {
        const problem = await outcomeOf(operation, body);
        if (problem) throw new Error(`${problem}\nreply: ${JSON.stringify(body)}`);
      }),
      { numRuns: 60 },
    );
  });
});
