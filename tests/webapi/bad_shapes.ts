// The stand-in web API's "bad shapes" mode: every read answers with a small world of records the
// way a real service sometimes sends them, and never quite right. Its fields are null, missing
// or of another type; each list also carries an entry without an id, one whose id is null, one
// whose nested records are null and a few that are no record at all; or the whole body is not
// the object the route promises. The records that identify (ids) stay, so the page has
// something to show.
//
//   useBadShapes(api, 'nulls');                       // titles whole, everything else spoilt
//   useBadShapes(api, 'wrong-types', { titles: 'spoilt' });
import type { Json } from './state';
import type { WebApi } from './server';

export type BadShape = 'nulls' | 'missing-fields' | 'wrong-types' | 'wrong-bodies';
export const BAD_SHAPES: readonly BadShape[] = ['nulls', 'missing-fields', 'wrong-types', 'wrong-bodies'];

// What names a record; spoiling it would leave nothing to show. Entries without one are added.
const IDENTIFYING = new Set(['id', 'userId', 'fromUserId', 'friendshipId', 'conversationId', 'token']);

const isRecord = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

function otherType(value: unknown): unknown {
  if (typeof value === 'string') return 42;
  if (typeof value === 'number') return String(value);
  if (typeof value === 'boolean') return 'yes';
  if (Array.isArray(value)) return { 0: 'x' };
  if (value === null) return 0;
  return 'x';
}

// A field that holds records is entered; any other is spoilt.
function spoilRecord(record: Json, shape: BadShape): Json {
  const out: Json = {};
  for (const [key, value] of Object.entries(record)) {
    if (IDENTIFYING.has(key)) out[key] = value;
    else if (isRecord(value) || (Array.isArray(value) && value.some(isRecord))) out[key] = spoilValue(value, shape);
    else if (shape === 'nulls') out[key] = null;
    else if (shape === 'wrong-types') out[key] = otherType(value);
    // 'missing-fields': left out.
  }
  return out;
}

const withNullRecords = (record: Json): Json => Object.fromEntries(Object.entries(record).map(([key, value]) => [key, isRecord(value) || Array.isArray(value) ? null : value]));

function spoilList(list: unknown[], shape: BadShape): unknown[] {
  const spoilt = list.map((entry) => spoilValue(entry, shape));
  const first = list.find(isRecord);
  if (!first) return spoilt;
  const { id: _id, ...withoutId } = first;
  return [...spoilt, withoutId, { ...first, id: null }, withNullRecords(first), null, 'x', 7, [], {}];
}

export function spoilValue(value: unknown, shape: BadShape): unknown {
  if (Array.isArray(value)) return spoilList(value, shape);
  if (isRecord(value)) return spoilRecord(value, shape);
  return value;
}

// A reply body spoilt in the given way: its fields and those of every record in it for the first
// three shapes, the body itself for 'wrong-bodies'.
export function spoilReply(body: Json, shape: BadShape, nth = 0): unknown {
  if (shape === 'wrong-bodies') return [null, ['x'], 'x', 42, true, []][nth % 6];
  return spoilRecord(body, shape);
}

const ACTIVITY = { type: 'playing', text: 'Playing Vantrel (2/4)', appId: 'vantrel', sessionId: 'sess-1', joinable: true, currentPlayers: 2, maxPlayers: 4 };
const ANN = { id: 'user_ann', displayName: 'Ann Archer', email: 'ann@tovren.test', avatarUrl: '', isOnline: true, activity: ACTIVITY, lastSeenAt: '2026-12-01T10:00:00.000Z' };
const DM = { id: 'dm_1', conversationId: 'conv_1', senderId: 'user_ann', senderName: 'Ann Archer', senderAvatarUrl: '', content: 'Ready for a match?', createdAt: '2026-12-01T10:00:00.000Z' };
const INVITE = { ...DM, id: 'dm_2', content: 'TOVREN_INVITE:{"appName":"No title id"}' };
const PITCH = {
  id: 'pitch_1',
  appId: 'vantrel',
  appName: 'Vantrel',
  appIconUrl: '',
  appTags: ['Arcade'],
  title: 'Vantrel: the pitch',
  summary: 'Arcade sports with friends.',
  pitchText: 'Line one\nLine two',
  trailerUrl: '',
  mediaUrls: [],
  status: 'active',
  versionNumber: 2,
  voteCount: 4,
  hasVoted: false,
};
const FEEDBACK = {
  id: 'fb_1',
  appId: 'vantrel',
  category: 'bug',
  title: 'Crash on start',
  content: 'The game closes at once.',
  status: 'open',
  devNotes: '',
  adminNotes: '',
  userId: 'user_player',
  userName: 'Pat Player',
  userEmail: 'player@tovren.test',
  createdAt: '2026-12-01T10:00:00.000Z',
  source: 'game',
  metadata: { fps: 30 },
};
const USER = { id: 'user_ann', email: 'ann@tovren.test', displayName: 'Ann Archer', globalRole: 'user', projectAccess: { vantrel: 'developer' }, tovrenBucks: 12, createdAt: '2026-01-01T00:00:00.000Z' };
const RELEASE = { id: 'rel_1', version: '9.9.9', buildNumber: 999, downloadUrl: 'https://downloads.tovren.invalid/l.exe', sizeBytes: 1000, releaseNotes: 'Notes', publishedAt: '2026-12-01T10:00:00.000Z' };
const PARTICIPANT = { userId: 'user_ann', displayName: 'Ann Archer', avatarUrl: null, role: 'admin', isMuted: false, isDeafened: false, isSpeaking: true };

// The records each read answers with, before they are spoilt.
const READS: [path: string, body: Json][] = [
  ['/api/admin/users', { users: [USER] }],
  ['/api/apps/:id/access', { collaborators: [{ userId: 'user_ann', displayName: 'Ann Archer', avatarUrl: '', accessLevel: 'developer' }] }],
  ['/api/admin/builds/storage', { totalBytes: 1024, builds: [] }],
  ['/api/launcher/latest', { release: RELEASE }],
  ['/api/admin/launcher/releases', { releases: [RELEASE] }],
  ['/api/users/me/tovren-bucks', { balance: 500, transactions: [{ amount: 5 }] }],
  ['/api/admin/apps/:id/pitches', { pitches: [{ pitch: PITCH, totalVotes: 4, recentVotes: [{ id: 'vote_1', userDisplayName: 'Ann Archer', choice: 'would_play', feedbackText: 'Fun', createdAt: '2026-12-01T10:00:00.000Z' }] }] }],
  ['/api/admin/submissions', { submissions: [{ id: 'vantrel', name: 'Vantrel', tagline: 't', description: 'd', iconUrl: '', bannerUrl: '', defaultAccess: 'invite_only', userAccessLevel: 'admin', tags: ['Arcade'], submissionStatus: 'pending', submissionNotes: 'Please', submittedAt: '2026-12-01T10:00:00.000Z', ownerDisplayName: 'Ann Archer' }] }],
  ['/api/chat/channels', { channels: [{ id: 'chan_1', appId: 'vantrel', name: 'general', topic: 'Talk', channelType: 'text', createdAt: '2026-12-01T10:00:00.000Z' }, { id: 'chan_2', appId: 'vantrel', name: 'Voice', topic: 'Lobby', channelType: 'voice', createdAt: '2026-12-01T10:00:00.000Z', activeParticipants: [PARTICIPANT] }] }],
  ['/api/chat/messages', { messages: [{ id: 'msg_1', channelId: 'chan_1', appId: 'vantrel', userId: 'user_ann', userName: 'Ann Archer', userRole: 'admin', userAvatarUrl: '', content: 'Hello **there**', createdAt: '2026-12-01T10:00:00.000Z' }] }],
  ['/api/chat/members', { members: [{ id: 'user_ann', displayName: 'Ann Archer', role: 'developer', avatarUrl: '', isOnline: true, activity: ACTIVITY }] }],
  ['/api/voice/signals', { signals: [{ fromUserId: 'user_ann', signalType: 'offer', payload: '{}' }] }],
  ['/api/friends', { friends: [{ friendshipId: 'fr_1', user: ANN }], incoming: [{ friendshipId: 'fr_2', user: { ...ANN, id: 'user_bo', displayName: 'Bo' } }], outgoing: [] }],
  ['/api/users/:id/profile', { profile: { displayName: 'Ann Archer', email: 'ann@tovren.test', avatarUrl: '', createdAt: '2026-01-01T00:00:00.000Z', tovrenBucks: 12, isOnline: true, activity: ACTIVITY, bio: 'Hi' } }],
  ['/api/dm/conversations', { conversations: [{ id: 'conv_1', isGroup: false, title: null, participants: [{ id: 'user_ann', displayName: 'Ann Archer', isOnline: true }], recipient: ANN, lastMessage: DM, unreadCount: 1, updatedAt: '2026-12-01T10:00:00.000Z' }] }],
  ['/api/dm/messages', { messages: [DM, INVITE] }],
  ['/api/polls', { polls: [{ id: 'poll_1', appId: 'vantrel', question: 'Next map?', description: 'Vote', options: [{ id: 'o1', text: 'Dunes' }, { id: 'o2', text: 'Docks' }], votes: { o1: 2 }, totalVotes: 2, userVotedOptionIds: [], allowMultiple: false, isClosed: false, creatorName: 'Ann Archer', createdAt: '2026-12-01T10:00:00.000Z' }] }],
  ['/api/developer/feedback', { feedback: [FEEDBACK] }],
  ['/api/admin/feedback', { feedback: [FEEDBACK, { ...FEEDBACK, id: 'fb_2', appId: null }] }],
  ['/api/developer/tasks', { tasks: [{ id: 'task_1', appId: 'vantrel', taskNumber: 1, taskKey: 'VANT-1', title: 'Fix the crash', description: 'It crashes', status: 'in_progress', priority: 'high', category: 'bug', assignedToUserId: 'user_ann', assignedToName: 'Ann Archer', createdByName: 'Ann Archer', orderIndex: 1, branchOrTag: null, createdAt: '2026-12-01T10:00:00.000Z', updatedAt: '2026-12-01T10:00:00.000Z' }] }],
  ['/api/matchmaking/beacons', { beacons: [{ id: 'beacon_1', appId: 'vantrel', appName: 'Vantrel', appIconUrl: '', sessionId: 'sess-1', isHost: false, hasClaimed: false, hostDisplayName: 'Ann Archer', bountyBucks: 25, mode: 'ranked', region: 'eu', currentPlayers: 2, maxPlayers: 4 }] }],
  ['/api/user/follows', { followedAppIds: ['vantrel'] }],
  ['/api/greenlight/pitches', { pitches: [PITCH] }],
];

export interface BadShapeOptions {
  // "kept": the stand-in's own titles, whole, with entries that are no titles beside them;
  // "spoilt": the titles spoilt like every other record.
  titles?: 'kept' | 'spoilt';
}

// Scripts every read of the page (but the account's own, /api/auth/me) to answer in the shape.
export function useBadShapes(api: WebApi, shape: BadShape, options: BadShapeOptions = {}): void {
  let nth = 0;
  for (const [path, body] of READS) {
    const spoilt = spoilReply(body, shape, nth++);
    api.script('GET', path, () => ({ body: spoilt }));
  }
  api.script('GET', '/api/apps', () => {
    const apps = api.state.apps.map((app) => ({ ...app, canAdmin: true, isOwner: false, isFollowed: false }));
    if (options.titles === 'spoilt') return { body: spoilReply({ apps }, shape, nth) };
    // spoilList's first entry is the spoilt title itself; only the entries beside it are added.
    const beside = apps.length > 0 ? spoilList([apps[0]], shape).slice(1) : [];
    return { body: { apps: [...apps, ...beside] } };
  });
}
