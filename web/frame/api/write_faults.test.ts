// Every operation of the client that changes something on the web API, against the faults a
// real service shows: no connection, a stall, a 500 error page with and without CORS headers (the
// engine reports the latter as a failed fetch), a success reply that is not JSON, and a 401.
// What the view receives must never be a success for a change the service did not confirm, and
// never an engine's raw text.
import { describe, expect, it, vi } from 'vitest';
import { harness, type Harness, type Reply } from '../testing/api_fakes';
import { userKey } from '../storage/user_keys';
import type { ApiClient } from './client';
import type { CurrentUser } from './types';

type Call = (client: ApiClient) => Promise<unknown>;

const NO_CONNECTION = 'The web service cannot be reached. Check the connection and try again.';
const NO_ANSWER = 'The web service did not answer within 1 second. Try again later.';
const UNREADABLE = "The web service's reply could not be read (it is not JSON).";
const LOCAL_COPY = 'Saved on this machine only: the web service cannot be reached. Save again once the web service can be reached.';
const LOCAL_COPY_STALLED = 'Saved on this machine only: the web service did not answer within 1 second. Save again once the web service can be reached.';

const FAULTS = {
  'no connection': { throws: new TypeError('Failed to fetch') },
  'no answer in time': { hangs: true },
  'a 500 error page with CORS': { status: 500, statusText: 'Internal Server Error', body: '<html><h1>500</h1></html>' },
  // Without CORS headers the page cannot see the reply: fetch fails as with no connection.
  'a 500 error page without CORS': { throws: new TypeError('Failed to fetch') },
  'a success reply that is not JSON': { status: 200, body: '<html>portal</html>' },
  'a 401': { status: 401, body: { error: 'Token expired' } },
} satisfies Record<string, Reply>;
type Fault = keyof typeof FAULTS;

// What the view receives.
type Outcome = { resolves: unknown } | { rejects: { kind?: string; name?: string; message: string; causeText?: string } };

// The usual operation: it rejects with the service's words (the reply's error or its own text),
// or with the page's for a service out of reach; a success without JSON fails only when the
// operation reads the reply.
function rejecting(fallback: string, readsReply: boolean): Record<Fault, Outcome> {
  return {
    'no connection': { rejects: { kind: 'unreachable', message: NO_CONNECTION } },
    'no answer in time': { rejects: { kind: 'unreachable', message: NO_ANSWER } },
    'a 500 error page with CORS': { rejects: { kind: 'unreachable', message: fallback } },
    'a 500 error page without CORS': { rejects: { kind: 'unreachable', message: NO_CONNECTION } },
    'a success reply that is not JSON': readsReply ? { rejects: { name: 'ReplyShapeError', message: UNREADABLE } } : { resolves: undefined },
    'a 401': { rejects: { kind: 'session', message: 'Token expired' } },
  };
}

// Fire-and-forget reports (presence, voice signals, deletions of one's own message): nothing to
// tell the view, whatever happens.
function quiet(value: unknown = undefined): Record<Fault, Outcome> {
  const all = { resolves: value };
  return { 'no connection': all, 'no answer in time': all, 'a 500 error page with CORS': all, 'a 500 error page without CORS': all, 'a success reply that is not JSON': all, 'a 401': all };
}

function except(base: Record<Fault, Outcome>, changes: Partial<Record<Fault, Outcome>>): Record<Fault, Outcome> {
  return { ...base, ...changes };
}

const local = (matcher: unknown): Outcome => ({ resolves: matcher });

const TASK = { id: 't1', appId: 'vantrel', taskNumber: 1, taskKey: 'VANT-1', title: 'Fix', status: 'todo', priority: 'low', category: 'bug', orderIndex: 1, createdAt: '2026-10-01T09:00:00Z' };
const localTask = expect.objectContaining({ id: expect.stringMatching(/^local-/), taskKey: 'VANT-2' });
const locallyChanged = expect.objectContaining({ id: 't1', status: 'done', updatedAt: '2026-10-01T10:00:00.000Z' });

const file = (size: number) => ({ name: 'b.zip', size, slice: () => new Blob([new Uint8Array(size)]) }) as unknown as File;

interface Row {
  call: Call;
  outcomes: Record<Fault, Outcome>;
  // Sent without the token (sign-in), or where a 401 may mean a wrong password.
  refusalEndsSession?: boolean;
}

const WRITES: Record<string, Row> = {
  login: { call: (c) => c.login('pat@x.test', 'pw'), outcomes: rejecting('Login failed', true), refusalEndsSession: false },
  register: { call: (c) => c.register('pat@x.test', 'pw'), outcomes: rejecting('Registration failed', true), refusalEndsSession: false },
  updateProfile: { call: (c) => c.updateProfile('Pat'), outcomes: rejecting('Failed to update profile', true) },
  uploadAvatar: { call: (c) => c.uploadAvatar('data:image/webp;base64,AAAA'), outcomes: rejecting('Failed to upload avatar', true) },
  removeAvatar: { call: (c) => c.removeAvatar(), outcomes: rejecting('Failed to remove avatar', true) },
  changePassword: { call: (c) => c.changePassword('old', 'newer1'), outcomes: rejecting('Failed to change password', false), refusalEndsSession: false },

  saveApp: {
    call: (c) => c.saveApp({ id: 'vantrel', name: 'Vantrel' } as never),
    outcomes: except(rejecting('Server responded with 500: Internal Server Error', false), {
      'no connection': { rejects: { kind: 'unreachable', name: 'SavedLocallyFailure', message: LOCAL_COPY } },
      'no answer in time': { rejects: { kind: 'unreachable', name: 'SavedLocallyFailure', message: LOCAL_COPY_STALLED } },
      'a 500 error page without CORS': { rejects: { kind: 'unreachable', name: 'SavedLocallyFailure', message: LOCAL_COPY } },
    }),
  },
  deleteApp: { call: (c) => c.deleteApp('vantrel'), outcomes: rejecting('The web service refused to delete the game.', false) },

  createUser: { call: (c) => c.createUser({ email: 'a@x.test', displayName: 'A', password: 'pw', globalRole: 'user' }), outcomes: rejecting('Failed to create user', true) },
  updateUser: { call: (c) => c.updateUser('u2', { displayName: 'B' }), outcomes: rejecting('Failed to update user', false) },
  updateUserAccess: { call: (c) => c.updateUserAccess('u2', [{ appId: 'vantrel', accessLevel: 'developer' }]), outcomes: rejecting('Failed to update user access', false) },
  deleteUser: { call: (c) => c.deleteUser('u2'), outcomes: rejecting('Failed to delete user', false) },
  resetUserPassword: { call: (c) => c.resetUserPassword('u2', 'secret1'), outcomes: rejecting('Failed to reset user password', false) },
  addAppAccess: { call: (c) => c.addAppAccess('vantrel', 'b@x.test', 'developer'), outcomes: rejecting('Failed to grant access', true) },
  removeAppAccess: { call: (c) => c.removeAppAccess('vantrel', 'u2'), outcomes: rejecting('Failed to revoke access', true) },
  adjustTovrenBucks: { call: (c) => c.adjustTovrenBucks('u2', 5, 'prize'), outcomes: rejecting('Failed to adjust Tovren Bucks', true) },
  createAppPitchVersion: {
    call: (c) => c.createAppPitchVersion('vantrel', { title: 'T', summary: 'S', pitchText: 'P', trailerUrl: '', mediaUrls: [], status: 'draft' }),
    outcomes: rejecting('Failed to create pitch version', true),
  },
  updatePitchStatus: { call: (c) => c.updatePitchStatus('vantrel', 'p1', 'active'), outcomes: rejecting('Failed to update pitch status', true) },
  submitAppForPublic: { call: (c) => c.submitAppForPublic('vantrel', 'notes'), outcomes: rejecting('Failed to submit game for public review', true) },
  cancelAppSubmission: { call: (c) => c.cancelAppSubmission('vantrel'), outcomes: rejecting('Failed to cancel submission', true) },
  reviewAppSubmission: { call: (c) => c.reviewAppSubmission('vantrel', 'approve'), outcomes: rejecting('Failed to review submission', true) },

  deletePackagedBuild: { call: (c) => c.deletePackagedBuild('vantrel', 'release'), outcomes: rejecting('Failed to delete build archive', false) },
  // The start meets the fault: nothing was started, nothing is aborted.
  uploadPackagedBuildChunked: {
    call: (c) => c.uploadPackagedBuildChunked({ appId: 'vantrel', channel: 'release', file: file(3), version: '1', buildNumber: 1, executableRelativePath: 'g', releaseNotes: '' }),
    outcomes: rejecting('Failed to start multipart upload', true),
  },
  publishLauncherRelease: { call: (c) => c.publishLauncherRelease(new FormData()), outcomes: rejecting('Failed to publish launcher release', true) },

  createChatChannel: { call: (c) => c.createChatChannel('vantrel', 'lobby'), outcomes: rejecting('Failed to create channel', true) },
  deleteChatMessage: { call: (c) => c.deleteChatMessage('m1'), outcomes: quiet() },
  createVoiceSession: { call: (c) => c.createVoiceSession(), outcomes: rejecting('Failed to create voice session', true) },
  joinVoiceChannel: { call: (c) => c.joinVoiceChannel('c1', 's1'), outcomes: rejecting('Failed to join voice channel', true) },
  leaveVoiceChannel: { call: (c) => c.leaveVoiceChannel('c1'), outcomes: quiet() },
  // The voice engine hears a service out of reach; a refusal is an empty call.
  voiceHeartbeat: {
    call: (c) => c.voiceHeartbeat('c1', { isMuted: false, isDeafened: false, isSpeaking: false }),
    outcomes: except(rejecting('', true), { 'a 500 error page with CORS': { resolves: [] }, 'a 401': { resolves: [] } }),
  },
  sendVoiceTracks: { call: (c) => c.sendVoiceTracks('s1', { type: 'offer', sdp: 'x' }), outcomes: rejecting('Failed to negotiate voice tracks', true) },
  sendVoiceSignal: { call: (c) => c.sendVoiceSignal('c1', 'offer', '{}'), outcomes: quiet() },

  sendHeartbeat: { call: (c) => c.sendHeartbeat(null), outcomes: quiet() },
  sendOffline: { call: (c) => c.sendOffline(), outcomes: quiet() },
  sendFriendRequest: { call: (c) => c.sendFriendRequest({ userId: 'u2' }), outcomes: rejecting('Failed to send friend request', true) },
  respondToFriendRequest: { call: (c) => c.respondToFriendRequest('f1', 'accept'), outcomes: rejecting('Failed to respond to friend request', false) },
  removeFriend: { call: (c) => c.removeFriend('u2'), outcomes: rejecting('Failed to remove friend', false) },
  getOrCreateDMConversation: { call: (c) => c.getOrCreateDMConversation('u2'), outcomes: rejecting('Failed to get or create conversation', true) },
  createGroupDM: { call: (c) => c.createGroupDM(['u2', 'u3'], 'Squad'), outcomes: rejecting('Failed to create group DM', true) },
  updateGroupDMTitle: { call: (c) => c.updateGroupDMTitle('cv1', 'S'), outcomes: rejecting('Failed to update group title', false) },
  addGroupDMParticipants: { call: (c) => c.addGroupDMParticipants('cv1', ['u4']), outcomes: rejecting('Failed to add group members', false) },
  leaveGroupDM: { call: (c) => c.leaveGroupDM('cv1', 'u1'), outcomes: rejecting('Failed to leave group', false) },
  sendDMMessage: { call: (c) => c.sendDMMessage('cv1', 'hi'), outcomes: rejecting('Failed to send message', true) },
  deleteDMMessage: { call: (c) => c.deleteDMMessage('d1'), outcomes: quiet() },

  createPoll: { call: (c) => c.createPoll({ appId: 'vantrel', question: 'Q', options: ['a', 'b'], allowMultiple: false }), outcomes: rejecting('Failed to create poll', true) },
  votePoll: { call: (c) => c.votePoll('p1', 'o1'), outcomes: rejecting('Failed to submit vote', true) },
  setPollStatus: { call: (c) => c.setPollStatus('p1', true), outcomes: rejecting('Failed to update poll', false) },
  deletePoll: { call: (c) => c.deletePoll('p1'), outcomes: rejecting('Failed to delete poll', false) },
  submitFeedback: { call: (c) => c.submitFeedback({ appId: 'vantrel', category: 'bug', title: 't', content: 'c' }), outcomes: rejecting('Failed to submit feedback', true) },
  updateDeveloperFeedback: { call: (c) => c.updateDeveloperFeedback('f1', { status: 'reviewed' }), outcomes: rejecting('Failed to update feedback', false) },
  updateFeedback: { call: (c) => c.updateFeedback('f1', { status: 'archived' }), outcomes: rejecting('Failed to update feedback', false) },
  deleteFeedback: { call: (c) => c.deleteFeedback('f1'), outcomes: rejecting('Failed to delete feedback', false) },

  createMatchBeacon: {
    call: (c) => c.createMatchBeacon({ appId: 'vantrel', sessionId: 's1', currentPlayers: 1, maxPlayers: 4, mode: null, region: null }),
    outcomes: rejecting('Failed to broadcast match beacon', true),
  },
  cancelMatchBeacon: { call: (c) => c.cancelMatchBeacon('b1'), outcomes: quiet() },
  claimMatchBounty: { call: (c) => c.claimMatchBounty('b1'), outcomes: rejecting('Failed to claim match bounty', true) },
  voteGreenlightPitch: { call: (c) => c.voteGreenlightPitch('p1', 'fun'), outcomes: rejecting('Failed to submit vote', true) },
  unvoteGreenlightPitch: { call: (c) => c.unvoteGreenlightPitch('p1'), outcomes: rejecting('Failed to remove vote', true) },
  // Following is the local list's first; the service is told when it can be.
  followApp: {
    call: (c) => c.followApp('vantrel'),
    outcomes: except(quiet(true), { 'a 500 error page with CORS': { resolves: false }, 'a 401': { resolves: false } }),
  },
  unfollowApp: {
    call: (c) => c.unfollowApp('vantrel'),
    outcomes: except(quiet(true), { 'a 500 error page with CORS': { resolves: false }, 'a 401': { resolves: false } }),
  },

  // The task board works on this machine's copy while the service is away (a kept task, "t1").
  createDeveloperTask: {
    call: (c) => c.createDeveloperTask({ appId: 'vantrel', title: 'New' }),
    outcomes: except(rejecting('Failed to create task', true), {
      'no connection': local(localTask),
      'no answer in time': local(localTask),
      'a 500 error page with CORS': local(localTask),
      'a 500 error page without CORS': local(localTask),
    }),
  },
  updateDeveloperTask: {
    call: (c) => c.updateDeveloperTask('t1', 'vantrel', { status: 'done' }),
    outcomes: except(quiet(locallyChanged), { 'a success reply that is not JSON': { rejects: { name: 'ReplyShapeError', message: UNREADABLE } } }),
  },
  deleteDeveloperTask: { call: (c) => c.deleteDeveloperTask('t1', 'vantrel'), outcomes: quiet() },

  // A chat message the service did not take fails to the view, which shows it as not sent; a
  // copy stays on this machine (told in chat_tasks.test.ts).
  sendChatMessage: {
    call: (c) => c.sendChatMessage('c1', 'vantrel', 'hi'),
    outcomes: {
      'no connection': { rejects: { kind: 'unreachable', name: 'UnsentMessageFailure', message: 'Failed to send', causeText: 'the web service cannot be reached' } },
      'no answer in time': { rejects: { kind: 'unreachable', name: 'UnsentMessageFailure', message: 'Failed to send', causeText: 'the web service did not answer within 1 second' } },
      'a 500 error page with CORS': { rejects: { kind: 'unreachable', name: 'UnsentMessageFailure', message: 'Failed to send', causeText: 'the web service failed to handle the request (HTTP 500)' } },
      'a 500 error page without CORS': { rejects: { kind: 'unreachable', name: 'UnsentMessageFailure', message: 'Failed to send' } },
      'a success reply that is not JSON': { rejects: { name: 'UnsentMessageFailure', message: 'Failed to send', causeText: "The web service's reply could not be read (it is not JSON)" } },
      'a 401': { rejects: { kind: 'session', name: 'UnsentMessageFailure', message: 'Failed to send', causeText: 'Token expired' } },
    },
  },
};

const NOT_HERE: string[] = [];

// The operations that only read, and the sign-in state the page keeps itself.
const READS = `getMe fetchApps fetchUsers getAppAccess getR2StorageSummary getLatestLauncherRelease getLauncherReleases getMyTovrenBucks
fetchAppPitchVersions getPendingSubmissions getChatChannels getChatMessages getChatMembers getVoiceSignals getFriends getUserProfile
getDMConversations getDMMessages getPolls getDeveloperFeedback getAdminFeedback getDeveloperTasks getActiveMatchBeacons getFollowedAppIds
fetchGreenlightPitches testConnection`.split(/\s+/);
const LOCAL = ['getAuthToken', 'setAuthToken', 'clearAuthToken', 'getCurrentUser', 'setCurrentUser', 'updateLocalAppCache', 'localApps', 'onBeforeSignIn', 'onSessionRefused', 'keptChatMessages', 'unsentChatMessages', 'discardUnsentChatMessage'];

const USER: CurrentUser = { id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'admin', projectAccess: {}, tovrenBucks: 1 };

async function signedIn(): Promise<Harness> {
  const h = harness({ deadlineMs: 20 });
  await h.signIn('tok-1');
  h.client.setCurrentUser(USER);
  h.storage.setItem(userKey('tovren_launcher_tasks_vantrel', USER.id), JSON.stringify([TASK]));
  return h;
}

const CASES = Object.entries(WRITES).flatMap(([name, row]) => (Object.keys(FAULTS) as Fault[]).map((fault) => [name, fault, row] as const));

describe('every operation that writes, against the faults of a real service', () => {
  it('covers every operation of the client', () => {
    const { client } = harness();
    expect([...Object.keys(WRITES), ...NOT_HERE, ...READS, ...LOCAL].sort()).toEqual(Object.keys(client).sort());
  });

  it.each(CASES)('%s with %s', async (_name, fault, row) => {
    const h = await signedIn();
    const refused = vi.fn();
    h.client.onSessionRefused(refused);
    h.reply(() => FAULTS[fault]);
    const expected = row.outcomes[fault];
    const settled = await row.call(h.client).then(
      (value) => ({ resolves: value }),
      (error: unknown) => ({ rejects: error }),
    );
    if ('resolves' in expected) expect(settled).toEqual({ resolves: expected.resolves });
    else expect(settled).toEqual({ rejects: expect.objectContaining(expected.rejects) });
    // A 401 to the current token ends the session, once; nothing else does.
    const ends = fault === 'a 401' && row.refusalEndsSession !== false;
    expect(refused).toHaveBeenCalledTimes(ends ? 1 : 0);
  });
});
