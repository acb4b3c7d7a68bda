import { describe, expect, it } from 'vitest';
import { harness } from '../testing/api_fakes';
import type { ApiClient } from './client';

type Call = (client: ApiClient) => Promise<unknown>;

const REFUSED: [string, Call, string][] = [
  ['updateProfile', (c) => c.updateProfile('N'), 'Not authenticated'],
  ['uploadAvatar', (c) => c.uploadAvatar('data:x'), 'Not authenticated'],
  ['removeAvatar', (c) => c.removeAvatar(), 'Not authenticated'],
  ['createChatChannel', (c) => c.createChatChannel('a', 'n'), 'Authorization required'],
  ['createVoiceSession', (c) => c.createVoiceSession(), 'Authorization required'],
  ['joinVoiceChannel', (c) => c.joinVoiceChannel('c', 's', 't'), 'Authorization required'],
  ['sendVoiceTracks', (c) => c.sendVoiceTracks('s', {}, []), 'Authorization required'],
  ['getAppAccess', (c) => c.getAppAccess('a'), 'Authorization required'],
  ['addAppAccess', (c) => c.addAppAccess('a', 'e', 'developer'), 'Authorization required'],
  ['removeAppAccess', (c) => c.removeAppAccess('a', 'u'), 'Authorization required'],
  ['submitAppForPublic', (c) => c.submitAppForPublic('a', 'n'), 'Authorization required'],
  ['cancelAppSubmission', (c) => c.cancelAppSubmission('a'), 'Authorization required'],
  ['sendFriendRequest', (c) => c.sendFriendRequest({ userId: 'u' }), 'You must be logged in to send friend requests'],
  ['respondToFriendRequest', (c) => c.respondToFriendRequest('f', 'accept'), 'You must be logged in to respond to friend requests'],
  ['removeFriend', (c) => c.removeFriend('f'), 'You must be logged in to remove a friend'],
  ['getOrCreateDMConversation', (c) => c.getOrCreateDMConversation('u'), 'You must be logged in to chat'],
  ['createGroupDM', (c) => c.createGroupDM(['u'], 't'), 'You must be logged in to create a group'],
  ['updateGroupDMTitle', (c) => c.updateGroupDMTitle('g', 't'), 'You must be logged in to rename group'],
  ['addGroupDMParticipants', (c) => c.addGroupDMParticipants('g', ['u']), 'You must be logged in to add members'],
  ['leaveGroupDM', (c) => c.leaveGroupDM('g', 'u'), 'You must be logged in'],
  ['sendDMMessage', (c) => c.sendDMMessage('g', 'hi'), 'You must be logged in to send messages'],
  ['createPoll', (c) => c.createPoll({ appId: 'a', question: 'q', options: [], allowMultiple: false }), 'You must be logged in to create a poll'],
  ['votePoll', (c) => c.votePoll('p', 'o'), 'You must be logged in to vote'],
  ['setPollStatus', (c) => c.setPollStatus('p', true), 'You must be logged in to manage polls'],
  ['deletePoll', (c) => c.deletePoll('p'), 'You must be logged in to delete polls'],
  ['submitFeedback', (c) => c.submitFeedback({ appId: null, category: 'bug', title: 't', content: 'c' }), 'You must be logged in to submit feedback'],
  ['updateDeveloperFeedback', (c) => c.updateDeveloperFeedback('f', { status: 'reviewed' }), 'Authentication required'],
  ['updateFeedback', (c) => c.updateFeedback('f', { status: 'reviewed' }), 'Admin authentication required'],
  ['deleteFeedback', (c) => c.deleteFeedback('f'), 'Admin authentication required'],
  ['adjustTovrenBucks', (c) => c.adjustTovrenBucks('u', 5, 'r'), 'Admin authentication required'],
  ['createMatchBeacon', (c) => c.createMatchBeacon({ appId: 'a', sessionId: 's', currentPlayers: 1, maxPlayers: 4, mode: null, region: null }), 'Authentication required to broadcast match callout'],
  ['claimMatchBounty', (c) => c.claimMatchBounty('b'), 'Authentication required to claim matchmaking bounty'],
  ['voteGreenlightPitch', (c) => c.voteGreenlightPitch('p', 'fun'), 'Please sign in to vote on a greenlight pitch'],
  ['unvoteGreenlightPitch', (c) => c.unvoteGreenlightPitch('p'), 'Please sign in to modify your vote'],
  ['fetchAppPitchVersions', (c) => c.fetchAppPitchVersions('a'), 'Developer authorization required'],
  ['createAppPitchVersion', (c) => c.createAppPitchVersion('a', { title: 't' }), 'Developer authorization required'],
  ['updatePitchStatus', (c) => c.updatePitchStatus('a', 'p', 'live'), 'Developer authorization required'],
  ['getPendingSubmissions', (c) => c.getPendingSubmissions(), 'Super Admin authorization required'],
  ['reviewAppSubmission', (c) => c.reviewAppSubmission('a', 'approve', ''), 'Super Admin authorization required'],
];

const ANSWERED_LOCALLY: [string, Call, unknown][] = [
  ['getMe', (c) => c.getMe(), null],
  ['getFriends', (c) => c.getFriends(), { friends: [], incoming: [], outgoing: [] }],
  ['getDMConversations', (c) => c.getDMConversations(), []],
  ['getDMMessages', (c) => c.getDMMessages('g'), []],
  ['voiceHeartbeat', (c) => c.voiceHeartbeat('c', { isMuted: false, isDeafened: false, isSpeaking: false }), []],
  ['getVoiceSignals', (c) => c.getVoiceSignals('c'), []],
  ['getDeveloperFeedback', (c) => c.getDeveloperFeedback('a'), []],
  ['getAdminFeedback', (c) => c.getAdminFeedback(), []],
  ['getMyTovrenBucks', (c) => c.getMyTovrenBucks(), { balance: 0, transactions: [] }],
  ['leaveVoiceChannel', (c) => c.leaveVoiceChannel('c'), undefined],
  ['sendVoiceSignal', (c) => c.sendVoiceSignal('c', 'offer', '{}', 'u'), undefined],
  ['sendHeartbeat', (c) => c.sendHeartbeat(null), undefined],
  ['sendOffline', (c) => c.sendOffline(), undefined],
  ['deleteDMMessage', (c) => c.deleteDMMessage('m'), undefined],
  ['cancelMatchBeacon', (c) => c.cancelMatchBeacon('b'), undefined],
  ['followApp', (c) => c.followApp('vantrel'), true],
  ['unfollowApp', (c) => c.unfollowApp('vantrel'), true],
  ['getFollowedAppIds', (c) => c.getFollowedAppIds(), []],
  ['getDeveloperTasks', (c) => c.getDeveloperTasks('vantrel'), []],
  ['deleteDeveloperTask', (c) => c.deleteDeveloperTask('t', 'vantrel'), undefined],
];

// Sent as usual, without the header: the web API decides.
const SENT_WITHOUT_HEADER: [string, Call, string][] = [
  ['fetchApps', (c) => c.fetchApps(), 'GET /apps'],
  ['saveApp', (c) => c.saveApp({ id: 'x' } as never), 'POST /admin/apps'],
  ['deleteApp', (c) => c.deleteApp('x'), 'DELETE /admin/apps/x'],
  ['fetchUsers', (c) => c.fetchUsers(), 'GET /admin/users'],
  ['createUser', (c) => c.createUser({ email: 'e', displayName: 'd', password: 'p', globalRole: 'user' }), 'POST /admin/users'],
  ['updateUser', (c) => c.updateUser('u', { displayName: 'd' }), 'PUT /admin/users/u'],
  ['updateUserAccess', (c) => c.updateUserAccess('u', []), 'PUT /admin/users/u/access'],
  ['deleteUser', (c) => c.deleteUser('u'), 'DELETE /admin/users/u'],
  ['resetUserPassword', (c) => c.resetUserPassword('u', 'p'), 'PUT /admin/users/u/password'],
  ['getR2StorageSummary', (c) => c.getR2StorageSummary(), 'GET /admin/builds/storage'],
  ['deletePackagedBuild', (c) => c.deletePackagedBuild('a', 'release'), 'DELETE /admin/builds/a/release'],
  ['changePassword', (c) => c.changePassword('a', 'b'), 'PUT /auth/change-password'],
  ['getLauncherReleases', (c) => c.getLauncherReleases(), 'GET /admin/launcher/releases'],
  ['publishLauncherRelease', (c) => c.publishLauncherRelease(new FormData()), 'POST /admin/launcher/publish'],
  ['getChatChannels', (c) => c.getChatChannels('a'), 'GET /chat/channels?appId=a'],
  ['getChatMessages', (c) => c.getChatMessages('c'), 'GET /chat/messages?channelId=c'],
  ['sendChatMessage', (c) => c.sendChatMessage('c', 'a', 'hi'), 'POST /chat/messages'],
  ['deleteChatMessage', (c) => c.deleteChatMessage('m'), 'DELETE /chat/messages/m'],
  ['getChatMembers', (c) => c.getChatMembers('a'), 'GET /chat/members?appId=a'],
  ['getUserProfile', (c) => c.getUserProfile('u'), 'GET /users/u/profile'],
  ['getPolls', (c) => c.getPolls('a'), 'GET /polls?appId=a'],
  ['getActiveMatchBeacons', (c) => c.getActiveMatchBeacons(), 'GET /matchmaking/beacons'],
  ['fetchGreenlightPitches', (c) => c.fetchGreenlightPitches(), 'GET /greenlight/pitches'],
];

describe('operations with nobody signed in', () => {
  it.each(REFUSED)('%s rejects at once and sends nothing', async (_name, call, text) => {
    const h = harness();
    await expect(call(h.client)).rejects.toThrow(new Error(text));
    expect(h.calls).toEqual([]);
  });

  it.each(ANSWERED_LOCALLY)('%s answers without a request', async (_name, call, expected) => {
    const h = harness();
    expect(await call(h.client)).toEqual(expected);
    expect(h.calls).toEqual([]);
  });

  it.each(SENT_WITHOUT_HEADER)('%s is sent without the Authorization header', async (_name, call, request) => {
    const h = harness();
    await call(h.client).catch(() => undefined);
    expect(h.calls.map((c) => `${c.method} ${c.path}`)).toContain(request);
    expect(h.calls.every((c) => !('Authorization' in c.headers))).toBe(true);
  });

  it('sends the bearer token once signed in, but never on the sign-in and release calls', async () => {
    const h = harness();
    await h.signIn('tok-9');
    await h.client.getChatMessages('c');
    await h.client.login('a@b.c', 'pw').catch(() => undefined);
    await h.client.register('a@b.c', 'pw').catch(() => undefined);
    await h.client.getLatestLauncherRelease();
    await h.client.testConnection();
    const headers = Object.fromEntries(h.calls.map((c) => [c.path, c.headers.Authorization ?? null]));
    expect(headers).toEqual({
      '/chat/messages?channelId=c': 'Bearer tok-9',
      '/auth/login': null,
      '/auth/register': null,
      '/launcher/latest': null,
      '/health': null,
    });
  });

  it('leaveGroupDM needs a user id after the token check', async () => {
    const h = harness();
    await h.signIn();
    await expect(h.client.leaveGroupDM('g')).rejects.toThrow('User ID required');
    expect(h.calls).toEqual([]);
    h.storage.setItem('tovren_launcher_user', JSON.stringify({ id: 'me' }));
    await h.client.leaveGroupDM('g');
    expect(h.calls.map((c) => `${c.method} ${c.path}`)).toEqual(['DELETE /dm/groups/g/participants/me']);
  });
});
