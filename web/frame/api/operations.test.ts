import { describe, expect, it } from 'vitest';
import { harness } from '../testing/api_fakes';

// Every operation the page's features call on the client.
const OPERATIONS = `getAuthToken setAuthToken onBeforeSignIn onSessionRefused clearAuthToken getCurrentUser setCurrentUser testConnection
login register getMe updateProfile uploadAvatar removeAvatar changePassword
fetchApps localApps saveApp updateLocalAppCache deleteApp
fetchUsers createUser updateUser updateUserAccess deleteUser resetUserPassword getAppAccess addAppAccess removeAppAccess
getR2StorageSummary deletePackagedBuild uploadPackagedBuildChunked getLatestLauncherRelease getLauncherReleases publishLauncherRelease
adjustTovrenBucks getMyTovrenBucks fetchAppPitchVersions createAppPitchVersion updatePitchStatus submitAppForPublic cancelAppSubmission getPendingSubmissions reviewAppSubmission
getChatChannels createChatChannel getChatMessages keptChatMessages unsentChatMessages sendChatMessage discardUnsentChatMessage deleteChatMessage getChatMembers createVoiceSession joinVoiceChannel leaveVoiceChannel voiceHeartbeat sendVoiceTracks sendVoiceSignal getVoiceSignals
sendHeartbeat sendOffline getFriends getUserProfile sendFriendRequest respondToFriendRequest removeFriend getDMConversations getOrCreateDMConversation createGroupDM updateGroupDMTitle addGroupDMParticipants leaveGroupDM getDMMessages sendDMMessage deleteDMMessage
getPolls createPoll votePoll setPollStatus deletePoll submitFeedback getDeveloperFeedback updateDeveloperFeedback getAdminFeedback updateFeedback deleteFeedback
getDeveloperTasks createDeveloperTask updateDeveloperTask deleteDeveloperTask
getActiveMatchBeacons createMatchBeacon cancelMatchBeacon claimMatchBounty followApp unfollowApp getFollowedAppIds fetchGreenlightPitches voteGreenlightPitch unvoteGreenlightPitch`.split(/\s+/);

describe('apiClient', () => {
  it('offers exactly the 101 operations', () => {
    const { client } = harness();
    expect(new Set(OPERATIONS).size).toBe(101);
    expect(Object.keys(client).sort()).toEqual([...OPERATIONS].sort());
    expect(OPERATIONS.filter((name) => typeof (client as Record<string, unknown>)[name] !== 'function')).toEqual([]);
  });
});
